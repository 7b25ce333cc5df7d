#pragma once

#include <QString>

// The wait cursor for as long as it lives, so an error that ends an export early restores it.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A new file of its own in the temporary folder holding a workbook template's bytes, named after
// the template. Removed again unless kept: a half-filled workbook is of no use to anyone.
// Throws std::runtime_error, naming the file, when the template cannot be read or the copy made.
class WorkbookCopy {
public:
    explicit WorkbookCopy(const QString& templatePath);
    ~WorkbookCopy();
    WorkbookCopy(const WorkbookCopy&) = delete;
    WorkbookCopy& operator=(const WorkbookCopy&) = delete;

    const QString& path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};
