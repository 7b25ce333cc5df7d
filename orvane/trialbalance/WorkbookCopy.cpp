/*
 * Copies a template's bytes into a uniquely named temporary file and deletes that file on
 * destruction unless keep() was called. Failing to open or write either file ends construction
 * through fail(). The cursor guard pairs one push on Qt's override cursor stack with one pop, so
 * guards can nest.
 */
#include "WorkbookCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QTemporaryFile>

#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

WorkbookCopy::WorkbookCopy(const QString& templatePath)
{
    QFile source(templatePath);
    if (!source.open(QIODevice::ReadOnly))
        fail(QStringLiteral("The spreadsheet template \"%1\" cannot be read: %2")
                 .arg(QDir::toNativeSeparators(templatePath), source.errorString()));
    const QByteArray bytes = source.readAll();
    // Qt names no folder at all when the one configured does not exist; the copy must not
    // then land in the root folder.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty())
        fail(QStringLiteral("A new workbook cannot be made: the temporary folder does not exist."));
    // For "Trial.v2.xlsx" the base name is "Trial.v2", and Qt replaces XXXXXX to make the name
    // unique.
    QTemporaryFile copy(folder + QLatin1Char('/') + QFileInfo(templatePath).completeBaseName()
                        + QStringLiteral("-XXXXXX.xlsx"));
    // Otherwise the file would vanish with this local object when the constructor returns.
    copy.setAutoRemove(false);
    if (!copy.open())
        fail(QStringLiteral("A new workbook cannot be made in the temporary folder \"%1\": %2")
                 .arg(QDir::toNativeSeparators(folder), copy.errorString()));
    m_path = copy.fileName();
    // write() may only fill a buffer, so flush() brings out errors such as a full disk.
    if (copy.write(bytes) != bytes.size() || !copy.flush())
        fail(QStringLiteral("The new workbook \"%1\" cannot be written: %2")
                 .arg(QDir::toNativeSeparators(m_path), copy.errorString()));
}

WorkbookCopy::~WorkbookCopy()
{
    if (!m_kept && !m_path.isEmpty())
        QFile::remove(m_path);
}
