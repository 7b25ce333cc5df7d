#pragma once

#include <QString>

#include <stdexcept>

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

// The folder that holds the layout files, ending in a separator: "<drive>:\Orvane Accounting\"
// on Windows, "Orvane Accounting/" in the generic data folder elsewhere.
QString LayoutFolder();

// The layout file of a window or grid: its object name + ".txt" in the layout folder.
QString LayoutFilePath(const QString& componentName);

// Prepares a window's controls when it is created, walking its children in creation order:
// a labelled edit box with tag 0 is emptied and takes at most 50 characters; a combo box with
// tag 0 is emptied and lists up to 100 items at once; a push button captioned "ok" (any case,
// no accelerator) becomes the default button; a date edit shows today; a tab widget shows its
// first page; a data-aware grid (a table view on a DataSource) and a string grid get their
// column widths restored. With `Dialog` the window is centred on the desktop and gets the fixed
// dialog border: fixed size, no minimise or maximise button; and Escape closes it only when it
// has a Cancel button. A grid file that cannot be read is reported in the default error box,
// and set-up goes on.
void IniForm(QWidget* form, bool Dialog);

// Restores a window's position, outer size and maximised state from its layout file, if any.
void LoadForm(QWidget* form);

// Writes the window's layout file, unless it has the fixed dialog border, then the layout
// files of its grids. A file that cannot be written stops the save.
void SaveForm(QWidget* form);

// Restores a grid's column widths from its layout file, if any, and keeps every width within
// 50 to 400 pixels. A value that is not a whole number stops restoring there and throws.
void LoadDBG(QTableView* DBG);
void LoadSG(StringGrid* SG);

// Writes a grid's current column widths, one line per column.
void SaveDBG(QTableView* DBG);
void SaveSG(StringGrid* SG);

bool HasFixedDialogBorder(const QWidget* form);
