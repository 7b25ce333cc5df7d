#include "Layout.h"

#include "DialogKeys.h"
#include "RunHandler.h"

#include "platform/ui/DataSource.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/Tag.h"
#include "shared/Checks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

namespace {

constexpr int MinColumnWidth = 50;
constexpr int MaxColumnWidth = 400;
constexpr char KeptWithLayout[] = "keptWithLayout";

bool isKeptWithLayout(QObject* component)
{
    return component->property(KeptWithLayout).toBool();
}

// Reads a layout file value by value: blanks and line ends before a value are skipped, the
// value runs up to the next control character or blank, and the rest of its line is skipped.
// Past the last value every value reads as 0.
class LayoutReader {
public:
    explicit LayoutReader(const QString& path) : m_path(path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw LayoutFileError(path, file.errorString());
        m_bytes = file.readAll();
    }

    bool atEnd() const { return m_pos >= m_bytes.size(); }

    int readValue()
    {
        while (!atEnd() && isSpace(m_bytes[m_pos]))
            ++m_pos;
        if (atEnd())
            return 0;
        const qsizetype start = m_pos;
        while (!atEnd() && !isSpace(m_bytes[m_pos]))
            ++m_pos;
        const QString word = QString::fromLatin1(m_bytes.mid(start, m_pos - start));
        skipRestOfLine();
        const std::optional<qint32> value = TextToInt32(word);
        if (!value)
            throw LayoutFileError(m_path, QStringLiteral("\"%1\" is not a whole number").arg(word));
        return *value;
    }

private:
    static bool isSpace(char c) { return uchar(c) <= 32; }

    void skipRestOfLine()
    {
        while (!atEnd() && m_bytes[m_pos] != '\r' && m_bytes[m_pos] != '\n')
            ++m_pos;
        if (!atEnd() && m_bytes[m_pos] == '\r')
            ++m_pos;
        if (!atEnd() && m_bytes[m_pos] == '\n')
            ++m_pos;
    }

    QString m_path;
    QByteArray m_bytes;
    qsizetype m_pos = 0;
};

void writeLayoutFile(const QString& componentName, const QList<int>& values)
{
    const QString path = LayoutFilePath(componentName);
    if (!QFile::exists(path))
        QDir().mkpath(LayoutFolder());   // a failure shows when the file cannot be created
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw LayoutFileError(path, file.errorString());
    QByteArray text;
    for (int value : values)
        text += QByteArray::number(value) + "\r\n";
    if (file.write(text) != text.size() || !file.flush())
        throw LayoutFileError(path, file.errorString());
}

// Table views count as data-aware grids only when they show a DataSource: the other views in a
// window (a date edit's calendar, say) are parts of other controls.
QTableView* dataAwareGrid(QObject* component)
{
    auto* view = qobject_cast<QTableView*>(component);
    if (!view || qobject_cast<StringGrid*>(view) || !qobject_cast<DataSource*>(view->model()))
        return nullptr;
    return view;
}

void loadColumnWidths(QTableView* grid)
{
    const QString path = LayoutFilePath(grid->objectName());
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    if (QFile::exists(path)) {
        LayoutReader file(path);
        for (int c = 0; c < columns && !file.atEnd(); ++c)
            grid->setColumnWidth(c, qMax(0, file.readValue()));
    }
    for (int c = 0; c < columns; ++c)
        grid->setColumnWidth(c, qBound(MinColumnWidth, grid->columnWidth(c), MaxColumnWidth));
}

void saveColumnWidths(QTableView* grid)
{
    QList<int> widths;
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c)
        widths << grid->columnWidth(c);
    writeLayoutFile(grid->objectName(), widths);
}

// Outer size less client size. Until the window exists natively its frame may be unknown.
QSize frameExtent(const QWidget* form)
{
    return form->frameGeometry().size() - form->size();
}

// Gives a restored window the outer rectangle of its layout file once it is on the screen.
// Where a window manager draws the frames (X11), their size is known only then: before, the
// client area was sized as if the frame were the one known at that time (none), and the
// window would come back larger, and placed by its client area, at every start. A window
// restored maximised keeps the bounds the platform gives it, and takes the saved ones when
// the user first makes it normal again.
class OuterGeometryRestorer : public QObject {
public:
    OuterGeometryRestorer(QWidget* form, const QRect& outer) : QObject(form), m_form(form), m_outer(outer)
    {
        form->installEventFilter(this);
        form->windowHandle()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool exposed = event->type() == QEvent::Expose && watched == m_form->windowHandle()
            && m_form->windowHandle()->isExposed();
        const bool madeNormal = event->type() == QEvent::WindowStateChange && watched == m_form && m_shown;
        m_shown = m_shown || exposed;
        if ((exposed || madeNormal) && isNormal()) {
            m_form->removeEventFilter(this);
            m_form->windowHandle()->removeEventFilter(this);
            // Made normal, the window first gets back from the window manager the bounds it had
            // before it was maximised, a moment later: the saved ones are given after those.
            QTimer::singleShot(exposed ? 0 : 100, this, [this] {
                m_form->setGeometry(m_outer.marginsRemoved(m_form->windowHandle()->frameMargins()));
                deleteLater();
            });
        }
        return false;
    }

private:
    bool isNormal() const
    {
        return !(m_form->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    }

    QWidget* m_form;
    QRect m_outer;
    bool m_shown = false;
};

void giveFixedDialogBorder(QWidget* form)
{
    form->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                         | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint);
    if (!form->testAttribute(Qt::WA_Resized))
        form->adjustSize();
    form->setFixedSize(form->size());
}

void centreOnDesktop(QWidget* form)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect outer = form->frameGeometry();
    outer.moveCenter(screen->availableGeometry().center());
    form->move(outer.topLeft());
}

void prepareControl(QObject* component)
{
    if (auto* edit = qobject_cast<LabeledEdit*>(component); edit && tagOf(edit) == 0) {
        edit->setMaxLength(50);
        edit->clear();
    }
    // Programmatic choices are not changes by the user: lists, dates and pages stay silent.
    if (auto* combo = qobject_cast<QComboBox*>(component); combo && tagOf(combo) == 0) {
        const QSignalBlocker blocker(combo);
        combo->clear();
        combo->clearEditText();
        combo->setMaxVisibleItems(100);
    }
    if (auto* button = qobject_cast<QPushButton*>(component);
        button && button->text().toLower() == QLatin1String("ok"))
        button->setDefault(true);
    if (auto* date = qobject_cast<QDateEdit*>(component)) {
        const QSignalBlocker blocker(date);
        date->setDate(QDate::currentDate());
    }
    if (auto* pages = qobject_cast<QTabWidget*>(component)) {
        const QSignalBlocker blocker(pages);
        pages->setCurrentIndex(0);
    }
    if (auto* grid = dataAwareGrid(component))
        LoadDBG(grid);
    if (auto* grid = qobject_cast<StringGrid*>(component))
        LoadSG(grid);
    if (auto* box = qobject_cast<QCheckBox*>(component); box && isKeptWithLayout(box))
        LoadCheckBox(box);
}

} // namespace

LayoutFileError::LayoutFileError(const QString& path, const QString& problem)
    : std::runtime_error(
        QStringLiteral("Layout file \"%1\": %2.").arg(QDir::toNativeSeparators(path), problem)
            .toStdString()),
      m_path(path)
{
}

QString LayoutFilePath(const QString& componentName)
{
    return LayoutFolder() + componentName + QStringLiteral(".txt");
}

bool HasFixedDialogBorder(const QWidget* form)
{
    return form->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

void IniForm(QWidget* form, bool Dialog)
{
    if (Dialog) {
        giveFixedDialogBorder(form);
        centreOnDesktop(form);
        EscapeClosesOnlyWithCancel(form);
    }
    // findChildren lists each parent's children in the order they were given to it, depth
    // first: the creation order of the window's controls.
    // A damaged grid file costs that grid its saved widths, never the window: the error is
    // shown and set-up goes on, and closing the window writes the file anew.
    const QList<QObject*> components = form->findChildren<QObject*>();
    for (QObject* component : components) {
        try {
            prepareControl(component);
        } catch (const LayoutFileError& e) {
            ShowError(e.message());
        }
    }
}

void LoadForm(QWidget* form)
{
    const QString path = LayoutFilePath(form->objectName());
    if (!QFile::exists(path))
        return;
    // With a native window the platform knows the frame, so the outer size can be honoured.
    // Creating it keeps the client area in place, so the designed outer position is renewed.
    const QPoint designedPosition = form->pos();
    form->createWinId();
    form->move(designedPosition);
    const QSize frame = frameExtent(form);
    LayoutReader file(path);
    // Each value takes effect as it is read, so a bad value leaves the earlier ones applied.
    QRect outer;
    outer.moveLeft(file.readValue());
    form->move(outer.left(), form->y());
    outer.moveTop(file.readValue());
    form->move(form->x(), outer.top());
    outer.setWidth(qMax(0, file.readValue()));
    form->resize(qMax(0, outer.width() - frame.width()), form->height());
    outer.setHeight(qMax(0, file.readValue()));
    form->resize(form->width(), qMax(0, outer.height() - frame.height()));
    if (!form->isVisible())
        new OuterGeometryRestorer(form, outer);
    if (file.readValue() == 1)
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
}

void SaveForm(QWidget* form)
{
    if (!HasFixedDialogBorder(form)) {
        const QRect outer = form->frameGeometry();
        writeLayoutFile(form->objectName(), {outer.x(), outer.y(), outer.width(), outer.height(),
                                             form->isMaximized() ? 1 : 0});
    }
    const QList<QObject*> components = form->findChildren<QObject*>();
    for (QObject* component : components) {
        if (auto* grid = dataAwareGrid(component))
            SaveDBG(grid);
        if (auto* grid = qobject_cast<StringGrid*>(component))
            SaveSG(grid);
        if (auto* box = qobject_cast<QCheckBox*>(component); box && isKeptWithLayout(box))
            SaveCheckBox(box);
    }
}

void LoadDBG(QTableView* DBG)
{
    loadColumnWidths(DBG);
}

void LoadSG(StringGrid* SG)
{
    loadColumnWidths(SG);
    // A string grid's titles are its first row: none may be cut off.
    WidenColumnsToTitles(SG);
}

void SaveDBG(QTableView* DBG)
{
    saveColumnWidths(DBG);
}

void SaveSG(StringGrid* SG)
{
    saveColumnWidths(SG);
}

int MinimumColumnWidth(const QTableView* grid, int column)
{
    const QHeaderView* titles = grid->horizontalHeader();
    const int title = titles->isHidden() ? 0 : titles->sectionSizeHint(column);
    return qMin(qMax(MinColumnWidth, title), MaxColumnWidth);
}

void WidenColumnsToTitles(QTableView* grid)
{
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c)
        if (const int minimum = MinimumColumnWidth(grid, c); grid->columnWidth(c) < minimum)
            grid->setColumnWidth(c, minimum);
}

void KeepWithLayout(QCheckBox* box)
{
    box->setProperty(KeptWithLayout, true);
}

void LoadCheckBox(QCheckBox* box)
{
    const QString path = LayoutFilePath(box->objectName());
    if (!QFile::exists(path))
        return;
    LayoutReader file(path);
    const bool checked = file.readValue() == 1;
    const QSignalBlocker quiet(box);
    box->setChecked(checked);
}

void SaveCheckBox(QCheckBox* box)
{
    writeLayoutFile(box->objectName(), {box->isChecked() ? 1 : 0});
}
