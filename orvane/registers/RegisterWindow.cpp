/*
 * Builds the controls that the register windows share and drives their lists. The Add functions
 * create a widget, name it, place it and hand it back, with the given form or parent as its Qt
 * owner. A list works through a DataSource: AddListGrid attaches the grid, and ReloadList then
 * reopens the source's query, restores the position and shows or hides that grid. CurrentId reads
 * the row on which the query stands.
 */
#include "RegisterWindow.h"

#include "orvane/main/Main.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/LabeledEdit.h"
#include "shared/gui/Browse.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

const Verse Verse1Chronicles4v10{
    QStringLiteral("1 Chronicles 4:10"), QStringLiteral("/1_chronicles/4-10.htm"),
    QStringLiteral("And Jabez called on the God of Israel, saying, Oh that thou wouldest bless me "
                   "indeed, and enlarge my coast, and that thine hand might be with me, and that thou "
                   "wouldest keep me from evil, that it may not grieve me! And God granted him that "
                   "which he requested.")};

const Verse VerseLuke14v28{
    QStringLiteral("Luke 14:28"), QStringLiteral("/luke/14-28.htm"),
    QStringLiteral("For which of you, intending to build a tower, sitteth not down first, and counteth "
                   "the cost, whether he have sufficient to finish it?")};

const Verse VersePsalm90v10{
    QStringLiteral("Psalm 90:10"), QStringLiteral("/psalms/90-10.htm"),
    QStringLiteral("The days of our years are threescore years and ten; and if by reason of strength "
                   "they be fourscore years, yet is their strength labour and sorrow; for it is soon "
                   "cut off, and we fly away.")};

namespace {

// Gives the widget back with its own type, so that it can be created, named and assigned in one
// expression.
template<class T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

VerseBox AddVerseBox(QWidget* form, const QRect& box, const Verse& verse)
{
    VerseBox v;
    v.gbBibleVerse = named(new QGroupBox(QStringLiteral("Bible Verse"), form), "gbBibleVerse");
    v.gbBibleVerse->setGeometry(box);
    v.lblBibleVerseLink = named(new ClickLabel(verse.reference, v.gbBibleVerse), "lblBibleVerseLink");
    v.lblBibleVerseLink->move(8, 16);
    v.lblVerse = named(new QLabel(verse.text, v.gbBibleVerse), "lblVerse");
    v.lblVerse->setWordWrap(true);
    v.lblVerse->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Starts below the link and leaves 3 pixels free at the right and 11 at the bottom: a box of
    // 166 by 121 gives a text of 155 by 75.
    v.lblVerse->setGeometry(8, 35, box.width() - 11, box.height() - 46);
    // Captures a copy of the path, because the `verse` reference need not outlive this call while
    // the link does.
    OnEvent(v.lblBibleVerseLink, &ClickLabel::clicked, form, [path = verse.path] { BrowseBible(path); });
    return v;
}

ClickLabel* AddHelpLink(QWidget* form, int left)
{
    auto* help = named(new ClickLabel(QStringLiteral("Help"), form), "lblHelp");
    help->move(left, 5);
    return help;
}

QPushButton* AddButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* button = named(new QPushButton(caption, parent), name);
    button->setGeometry(geometry);
    // Qt makes the push buttons of a dialog auto-default, which lets Enter press one; this turns
    // that off.
    button->setAutoDefault(false);
    return button;
}

LabeledEdit* AddLabeledEdit(QWidget* parent, const char* name, const QString& caption, int left,
                            int top, int width)
{
    auto* edit = named(new LabeledEdit(caption, parent), name);
    // The caption sits 16 pixels above `top`, so callers must leave that room free.
    edit->label()->move(left, top - 16);
    edit->setGeometry(left, top, width, edit->sizeHint().height());
    return edit;
}

QTableView* AddListGrid(QWidget* form, const char* name, const QRect& geometry, DataSource* source)
{
    auto* grid = named(new QTableView(form), name);
    grid->setGeometry(geometry);
    // Without edit triggers a double-click opens no cell editor and is left to the windows' own
    // handlers.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(18);
    source->attach(grid);
    return grid;
}

QLabel* AddEmptyListLabel(QWidget* form, const char* name, const QString& caption)
{
    auto* label = named(new QLabel(caption, form), name);
    label->move(200, 44);
    // Puts the label beneath its siblings, so the grid covers it whichever of them was made first.
    label->lower();
    return label;
}

void BrowseHelp(const QString& path)
{
    Browse(frmMain->settings().helpSiteBaseAddress() + path);
}

void BrowseBible(const QString& path)
{
    // No separator is added between the two, so the path brings its own leading slash, as in
    // "/luke/14-28.htm".
    Browse(frmMain->settings().bibleSiteBaseAddress() + path);
}

int CurrentId(db::Query& query)
{
    if (!query.isOpen() || query.eof())
        return 0;
    return int(query.fieldByName(QStringLiteral("id")).asInteger());
}

void ReloadList(DataSource& source, const QStringList& lines, bool OnCreateForm)
{
    db::Query& query = source.query();
    // Must be read before the query is given its new SQL and reopened, as that replaces the
    // current row.
    const int remembered = OnCreateForm ? 0 : CurrentId(query);
    query.setSql(lines);
    query.open();
    // The outcome is ignored: a remembered row that has since gone is no error.
    if (!OnCreateForm)
        query.locate(QStringLiteral("id"), {remembered});
    // Refreshed only after the query has been moved to its row.
    source.refresh();
    source.view()->setVisible(query.recordCount() > 0);
}

void LocateInList(DataSource& source, const QString& field, const QVariant& value)
{
    if (source.query().locate(field, {value}))
        source.showCurrentRecord();
}
