// No text of any window is cut off: at the design font, and at half as large again, as a user
// with a larger desktop font (or a wider face in place of the design's) sees the windows. Qt's
// own scaling (QT_SCALE_FACTOR) enlarges coordinates and text alike and so cannot cut anything
// off that is whole without it: the larger font is the case that tells.

#include "EveryDialog.h"

#include "shared/gui/ExecModal.h"
#include "shared/gui/WindowParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Inside a grid, a list or an edit box: such controls draw their own parts.
bool partOfAControl(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        const QMetaObject* type = p->metaObject();
        const bool holder = type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject
            || qobject_cast<const QGroupBox*>(p) || qobject_cast<const QStackedWidget*>(p)
            || qobject_cast<const QTabWidget*>(p);
        if (!holder)
            return true;
    }
    return false;
}

QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

int textWidth(const QWidget* w, QString text)
{
    text.remove(u'&');
    return w->fontMetrics().horizontalAdvance(text);
}

// Where a button's style draws its text, and how wide the text with its icon is.
bool buttonTextFits(const QAbstractButton* button, QStyle::SubElement contents)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QRect area = button->style()->subElementRect(contents, &option, button);
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width();
    return textWidth(button, button->text()) + icon <= area.width();
}

// Every text of `window` that does not show whole, and every control that sticks out of the
// box or window it is in, one line each.
QStringList textsCutOff(QWidget* window)
{
    QStringList cut;
    const auto problem = [&](const QWidget* w, const QString& what) {
        cut << QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(w->metaObject()->className()), nameOf(w), what);
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(window) || partOfAControl(w, window))
            continue;
        const QWidget* parent = w->parentWidget();
        if (!parent->rect().contains(w->geometry()))
            problem(w, QStringLiteral("lies at %1,%2 %3x%4, outside %5 (%6x%7)")
                           .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())
                           .arg(nameOf(parent)).arg(parent->width()).arg(parent->height()));
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QRect area = label->contentsRect();
            if (label->wordWrap() ? label->heightForWidth(area.width()) > area.height()
                                  : textWidth(label, label->text()) > area.width()
                                        || label->fontMetrics().height() > area.height())
                problem(w, QStringLiteral("\"%1\" in %2x%3").arg(label->text()).arg(area.width()).arg(area.height()));
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            if (!buttonTextFits(box, QStyle::SE_CheckBoxContents))
                problem(w, QStringLiteral("\"%1\" in %2 wide").arg(box->text()).arg(box->width()));
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            if (!buttonTextFits(radio, QStyle::SE_RadioButtonContents))
                problem(w, QStringLiteral("\"%1\" in %2 wide").arg(radio->text()).arg(radio->width()));
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (!buttonTextFits(button, QStyle::SE_PushButtonContents))
                problem(w, QStringLiteral("\"%1\" in %2 wide").arg(button->text()).arg(button->width()));
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (group->minimumSizeHint().width() > group->width())
                problem(w, QStringLiteral("title \"%1\" in %2 wide").arg(group->title()).arg(group->width()));
        } else if (auto* grid = qobject_cast<QTableView*>(w); grid && grid->model()
                   && !grid->horizontalHeader()->isHidden()) {
            const QHeaderView* titles = grid->horizontalHeader();
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (!grid->isColumnHidden(c) && titles->sectionSize(c) < titles->sectionSizeHint(c))
                    problem(w, QStringLiteral("title \"%1\" in %2 wide")
                                   .arg(grid->model()->headerData(c, Qt::Horizontal).toString())
                                   .arg(titles->sectionSize(c)));
        }
    }
    return cut;
}

// With ORVANE_WINDOW_PICTURES naming a folder, each window looked at is saved there as a
// picture named after the case, to be looked at by eye (scripts/window-pictures).
void savePicture(QWidget& window)
{
    const QString folder = qEnvironmentVariable("ORVANE_WINDOW_PICTURES");
    if (folder.isEmpty())
        return;
    QString name = QString::fromLatin1(QTest::currentDataTag());
    name.remove(QStringLiteral(" %")).replace(u' ', u'-');
    QVERIFY(window.grab().save(folder + u'/' + name + QStringLiteral(".png")));
}

QFont fontAt(int percent)
{
    QFont font = DesignFont();
    font.setPointSizeF(font.pointSizeF() * percent / 100);
    return font;
}

} // namespace

class TestNothingCutOff : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        m_font = QApplication::font();
    }

    // The program sets the design font for the whole application; the user's may be larger.
    void cleanup() { QApplication::setFont(m_font); }

    void everyDialogShowsItsTextsWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("percent");
        for (int percent : {100, 150})
            for (const QString& name : EveryDialog::inputDialogs() + EveryDialog::viewingDialogs())
                QTest::addRow("%s at %d %%", qPrintable(name), percent) << name << percent;
    }

    // Each dialog as its command opens it, looked at while it is shown.
    void everyDialogShowsItsTextsWhole()
    {
        QFETCH(QString, name);
        QFETCH(int, percent);
        QApplication::setFont(fontAt(percent));
        EveryDialog f;
        std::unique_ptr<QDialog> dialog = f.make(name);
        QVERIFY(dialog);
        QStringList cut{QStringLiteral("never shown")};
        f.dialogs.expect([&](QDialog& shown) {
            cut = textsCutOff(&shown);
            savePicture(shown);
            return int(QDialog::Rejected);
        });
        ExecModal(*dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    void theMainWindowShowsItsTextsWhole_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("period");   // the entry lies in the first
        QTest::addColumn<int>("percent");
        for (int percent : {100, 150}) {
            QTest::addRow("welcome at %d %%", percent) << "tsWelcome" << 0 << percent;
            QTest::addRow("trial balance at %d %%", percent) << "tsTrialBalance" << 0 << percent;
            QTest::addRow("journal entries at %d %%", percent) << "tsJournalEntries" << 0 << percent;
            QTest::addRow("no journal entries at %d %%", percent) << "tsJournalEntries" << 1 << percent;
        }
    }

    // The main window is drawn in the design font whatever the application's: at 150 % it is
    // given the larger font itself, as it is shown.
    void theMainWindowShowsItsTextsWhole()
    {
        QFETCH(QString, page);
        QFETCH(int, period);
        QFETCH(int, percent);
        QApplication::setFont(fontAt(percent));
        EveryDialog f;
        TfrmMain& w = f.window();
        w.setFont(fontAt(percent));
        w.cbFinancialPeriod->setCurrentIndex(period);
        w.pcMain->setCurrentWidget(w.pcMain->findChild<QWidget*>(page));
        w.RefreshFilters();
        QTest::qWait(50);   // the controls whose font or text changed ask for their room
        const QStringList cut = textsCutOff(&w);
        savePicture(w);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

private:
    QFont m_font;
};

QTEST_MAIN(TestNothingCutOff)
#include "tst_nothingcutoff.moc"
