#pragma once

#include <QDialog>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <tuple>

class ClickLabel;
class DataSource;
class QGroupBox;
class QLabel;
class QWidget;

namespace db {
class Query;
}

// What the list windows of the setup menu share: the help and Bible verse links, and the
// reload of a list through one of the main window's queries.

// A verse shown in a list window: its reference, its page on the Bible site and its text
// (King James Version).
struct Verse {
    QString reference;
    QString path;
    QString text;
};
extern const Verse Verse1Chronicles4v10;
extern const Verse VerseLuke14v28;
extern const Verse VersePsalm90v10;
extern const Verse VerseJohn14v6;

// The "Bible Verse" group box at `box`: the verse's link, which opens its page on the Bible
// site, and under it the verse's word-wrapped text in a label of `textSize`. Returns the box,
// the link and the text label, for the window's gbBibleVerse, lblBibleVerseLink and lblVerse.
std::tuple<QGroupBox*, ClickLabel*, QLabel*> AddVerseBox(QWidget* form, const QRect& box, const QSize& textSize,
                                                          const Verse& verse);

// The "Help" link at the top right of a list window; it opens `path` of the help site.
ClickLabel* AddHelpLink(QWidget* form, int left, const QString& path);

// A list window of the setup menu: its own list and buttons, a "Help" link, a Bible verse box,
// and its grid's layout saved however the window closes (its close box or a button).
class TListWindow : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    ClickLabel* lblHelp = nullptr;
    QGroupBox* gbBibleVerse = nullptr;
    ClickLabel* lblBibleVerseLink = nullptr;
    QLabel* lblVerse = nullptr;

    void done(int result) override;

protected:
    // The help link at `helpLeft` opening `helpPath`, and the verse box at `verseBox`.
    void AddLinks(int helpLeft, const QString& helpPath, const QRect& verseBox, const QSize& verseTextSize,
                  const Verse& verse);
};

// Opens a page of the help site or of the Bible site, at a path of that site.
void BrowseHelp(const QString& path);
void BrowseBible(const QString& path);

// The `id` of the query's current row; 0 when the query is closed or has no current row.
int CurrentId(db::Query& query);

// Reloads a list: remembers the current row's id (unless the window is just being made),
// reopens the source's query on `lines`, goes to the first row or back to the remembered one,
// and shows the grid only when there is a row, uncovering the label behind it.
void ReloadList(DataSource& source, const QStringList& lines, bool OnCreateForm);

// Makes the first row whose `fields` (names joined by ";") equal `values` the list's selected
// row; when none does, the selection stays.
void LocateInList(DataSource& source, const QString& fields, const QVariantList& values);
