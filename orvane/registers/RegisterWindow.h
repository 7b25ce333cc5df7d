#pragma once

#include "shared/gui/RunHandler.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QVariant>

#include <functional>

class ClickLabel;
class DataSource;
class LabeledEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;
class QWidget;

namespace db {
class Query;
}

// What the register windows have in common: their controls' make-up, the help and Bible verse
// links, and the reload of a list through the main window's query.

// A verse shown in a register window: its reference, its page on the Bible site and its text
// (King James Version).
struct Verse {
    QString reference;
    QString path;
    QString text;
};
extern const Verse Verse1Chronicles4v10;
extern const Verse VerseLuke14v28;
extern const Verse VersePsalm90v10;

struct VerseBox {
    QGroupBox* gbBibleVerse = nullptr;
    ClickLabel* lblBibleVerseLink = nullptr;
    QLabel* lblVerse = nullptr;
};
// The "Bible Verse" group box at `box` with the verse's link and its word-wrapped text.
VerseBox AddVerseBox(QWidget* form, const QRect& box, const Verse& verse);

// The "Help" link at the top right of a register window.
ClickLabel* AddHelpLink(QWidget* form, int left);

QPushButton* AddButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);

// A labelled edit box with its caption above it, both inside `parent`.
LabeledEdit* AddLabeledEdit(QWidget* parent, const char* name, const QString& caption, int left,
                            int top, int width);

// A read-only list grid on `source`, selecting whole rows, with titles and a row indicator.
QTableView* AddListGrid(QWidget* form, const char* name, const QRect& geometry, DataSource* source);

// The label behind a list grid, seen while the grid is hidden because the list is empty.
QLabel* AddEmptyListLabel(QWidget* form, const char* name, const QString& caption);

// Opens a page of the help site or of the Bible site, at a path of that site.
void BrowseHelp(const QString& path);
void BrowseBible(const QString& path);

// Runs `handler` on every `signal` of `sender` the way the windows run their event handlers.
template<class Sender, class Signal>
void OnEvent(Sender* sender, Signal signal, QObject* context, std::function<void()> handler)
{
    QObject::connect(sender, signal, context, [handler] { RunHandler(handler); });
}

// The `id` of the query's current row; 0 when the query is closed or has no current row.
int CurrentId(db::Query& query);

// Reloads a register list: remembers the current row's id (unless the window is just being
// made), reopens the source's query on `lines`, goes to the first row or back to the
// remembered one, and shows the grid only when there is a row, uncovering the label behind it.
void ReloadList(DataSource& source, const QStringList& lines, bool OnCreateForm);

// Makes the first row whose `field` equals `value` the list's selected row; when none does,
// the selection stays.
void LocateInList(DataSource& source, const QString& field, const QVariant& value);
