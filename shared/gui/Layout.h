#pragma once

#include <QString>

#include <stdexcept>

class QCheckBox;
class QTableView;
class QWidget;
class StringGrid;

// A layout file that cannot be read (a value that is not a whole number) or written. The text
// names the file.
class LayoutFileError : public std::runtime_error {
public:
    LayoutFileError(const QString& path, const QString& problem);
    QString path() const { return m_path; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    QString m_path;
};

// The drive letter of the Windows folder; elsewhere the first character of the root path.
QString LocalDrive();

// The folder that holds the layout files, ending in a separator: the user's own folder in
// "<drive>:\Orvane Accounting\" on Windows (or "%LOCALAPPDATA%\Orvane Accounting\" when that
// cannot be made safe: LayoutFolder_win.cpp), "Orvane Accounting/" in the generic data folder
// elsewhere.
QString LayoutFolder();

// The layout file of a window or grid: its object name + ".txt" in the layout folder.
QString LayoutFilePath(const QString& componentName);

// Prepares a window's controls when it is created, walking its children in creation order:
// a labelled edit box with tag 0 is emptied and takes at most 50 characters; a combo box with
// tag 0 is emptied and lists up to 100 items at once; a push button captioned "ok" (any case,
// no accelerator) becomes the default button; a date edit shows today; a tab widget shows its
// first page; a data-aware grid (a table view on a DataSource) and a string grid get their
// column widths restored; a check box kept with the layout gets its state back. With `Dialog` the window is centred on the desktop and gets the fixed
// dialog border: fixed size, no minimise or maximise button; and Escape closes it only when it
// has a Cancel button. A grid file that cannot be read is reported in the default error box,
// and set-up goes on.
void IniForm(QWidget* form, bool Dialog);

// Restores a window's position, outer size and maximised state from its layout file, if any.
void LoadForm(QWidget* form);

// Writes the window's layout file, unless it has the fixed dialog border, then the layout
// files of its grids and of its check boxes kept with the layout. A file that cannot be written
// stops the save.
void SaveForm(QWidget* form);

// Restores a grid's column widths from its layout file, if any, and keeps every width within
// 50 to 400 pixels; a string grid's column also no narrower than MinimumColumnWidth, so its
// title shows whole. A value that is not a whole number stops restoring there and throws.
void LoadDBG(QTableView* DBG);
void LoadSG(StringGrid* SG);

// The narrowest a string grid's column is restored to: 50 pixels, or the width its title needs
// when that is more, but never above the widest a column is restored to, 400.
int MinimumColumnWidth(const QTableView* grid, int column);

// Widens each column too narrow for its title to MinimumColumnWidth; wider columns stay. For a
// grid whose titles are written after its widths were restored.
void WidenColumnsToTitles(QTableView* grid);

// A check box whose state is an option of its window's layout: IniForm restores it and SaveForm
// writes it, in a layout file named after the box that holds one line, 1 when it is checked and
// 0 when not. Without a file the box keeps its designed state. Restoring sends no signal.
void KeepWithLayout(QCheckBox* box);
void LoadCheckBox(QCheckBox* box);
void SaveCheckBox(QCheckBox* box);

// Writes a grid's current column widths, one line per column.
void SaveDBG(QTableView* DBG);
void SaveSG(StringGrid* SG);

bool HasFixedDialogBorder(const QWidget* form);
