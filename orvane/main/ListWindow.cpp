/*
 * Gives the list windows their common parts: verse texts, link builders, and helpers that reload a
 * list and restore its current row. A window calls AddLinks once to create its links, whose clicks
 * go through BrowseHelp or BrowseBible to an address made from the main window's settings.
 * ReloadList and LocateInList work on the query inside a DataSource, and the window's grid follows
 * that query. Saving the layout is tied to closing, in TListWindow::done.
 */
#include "ListWindow.h"

#include "shared/gui/Layout.h"
#include "shared/gui/RunHandler.h"

#include "Main.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/DataSource.h"
#include "shared/gui/Browse.h"
#include "shared/gui/WindowParts.h"

#include <QGroupBox>
#include <QTableView>

// The extern declarations in the header give these constants external linkage; a const object at
// namespace scope would otherwise be visible in this source alone.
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

const Verse VerseJohn14v6{
    QStringLiteral("John 14:6"), QStringLiteral("/john/14-6.htm"),
    QStringLiteral("Jesus saith unto him, I am the way, the truth, and the life: no man cometh unto the "
                   "Father, but by me.")};

std::tuple<QGroupBox*, ClickLabel*, QLabel*> AddVerseBox(QWidget* form, const QRect& box, const QSize& textSize,
                                                          const Verse& verse)
{
    auto* group = new QGroupBox(QStringLiteral("Bible Verse"), form);
    group->setObjectName(QStringLiteral("gbBibleVerse"));
    group->setGeometry(box);
    auto* link = new ClickLabel(verse.reference, group);
    link->setObjectName(QStringLiteral("lblBibleVerseLink"));
    link->move(8, 16);
    auto* text = new QLabel(verse.text, group);
    text->setObjectName(QStringLiteral("lblVerse"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setGeometry(QRect(QPoint(8, 35), textSize));
    // The path is copied into the handler, which runs long after this function and its reference
    // to the verse are gone.
    OnEvent(link, &ClickLabel::clicked, form, [path = verse.path] { BrowseBible(path); });
    return {group, link, text};
}

ClickLabel* AddHelpLink(QWidget* form, int left, const QString& path)
{
    auto* help = new ClickLabel(QStringLiteral("Help"), form);
    help->setObjectName(QStringLiteral("lblHelp"));
    help->move(left, 5);
    OnEvent(help, &ClickLabel::clicked, form, [path] { BrowseHelp(path); });
    return help;
}

void BrowseHelp(const QString& path)
{
    // The two parts are joined as they are, so the slash between them has to come from one of
    // them; the paths in this source begin with one. The main window must exist, since the address
    // comes from its settings.
    Browse(frmMain->settings().helpSiteBaseAddress() + path);
}

void BrowseBible(const QString& path)
{
    Browse(frmMain->settings().bibleSiteBaseAddress() + path);
}

int CurrentId(db::Query& query)
{
    // A closed query has no row to read, so this is tested before the field is touched. The 0
    // tells the caller that there is no current row.
    if (!query.isOpen() || query.eof())
        return 0;
    return int(query.fieldByName(QStringLiteral("id")).asInteger());
}

void ReloadList(DataSource& source, const QStringList& lines, bool OnCreateForm)
{
    db::Query& query = source.query();
    // Has to be read before the statement is replaced, because reopening the query discards the
    // current row.
    const int remembered = OnCreateForm ? 0 : CurrentId(query);
    query.setSql(lines);
    query.open();
    // When the remembered row is no longer in the list, the result of locate is ignored and the
    // list is shown all the same.
    if (!OnCreateForm)
        query.locate(QStringLiteral("id"), {remembered});
    source.refresh();
    source.view()->setVisible(query.recordCount() > 0);
}

void LocateInList(DataSource& source, const QString& fields, const QVariantList& values)
{
    // The grid is moved only after a match, so a failed search leaves the selection alone.
    if (source.query().locate(fields, values))
        source.showCurrentRecord();
}

// Accepting, rejecting and the close box of a QDialog all end here, which makes it the one place
// to save the layout. It is saved before the base class hides the window and ends its modal loop.
void TListWindow::done(int result)
{
    RunHandler([this] { SaveForm(this); });
    QDialog::done(result);
}

void TListWindow::AddLinks(int helpLeft, const QString& helpPath, const QRect& verseBox,
                           const QSize& verseTextSize, const Verse& verse)
{
    lblHelp = AddHelpLink(this, helpLeft, helpPath);
    // The order of the three targets must match the tuple that AddVerseBox returns: box, link,
    // text.
    std::tie(gbBibleVerse, lblBibleVerseLink, lblVerse) = AddVerseBox(this, verseBox, verseTextSize, verse);
}
