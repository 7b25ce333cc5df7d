#include "FitToText.h"

#include "WindowParts.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>

#include <algorithm>
#include <vector>

namespace {

constexpr char KeepsTextWhole[] = "keepsTextWhole";

// Widgets whose children are the window's own controls, placed by coordinates or by a layout.
// Every other widget (a grid, a list, an edit box) is one control with parts of its own.
bool holdsControls(const QWidget* w)
{
    const QMetaObject* type = w->metaObject();
    return w->isWindow() || type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject
        || qobject_cast<const QGroupBox*>(w) || qobject_cast<const QTabWidget*>(w)
        || qobject_cast<const QStackedWidget*>(w);
}

bool layoutHolds(const QLayout* layout, const QWidget* w)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w)
            return true;
        if (const QLayout* inner = item->layout(); inner && layoutHolds(inner, w))
            return true;
    }
    return false;
}

// A control whose place and size its parent's layout decides.
bool placedByLayout(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    if (!parent || w->isWindow())
        return false;
    // A tab widget places its bar and its pages itself.
    if (qobject_cast<const QTabWidget*>(parent))
        return true;
    return parent->layout() && layoutHolds(parent->layout(), w);
}

// A label or check box that takes the size of its text, as the design's labels did: those
// placed by coordinates only would otherwise keep the size Qt gives every new widget.
bool sizedToText(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w))
        return !label->wordWrap() && !(label->alignment() & (Qt::AlignRight | Qt::AlignHCenter));
    return qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w);
}

bool buttonTextFits(const QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    QString text = button->text();
    text.remove(u'&');
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    return button->fontMetrics().horizontalAdvance(text) + icon <= contents.width()
        && button->fontMetrics().height() <= contents.height();
}

// The size a control placed by coordinates needs for its text, from its size `now`.
QSize sizeForText(QWidget* w, QSize now)
{
    if (sizedToText(w))
        return w->sizeHint();
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->wordWrap())
            return {now.width(), qMax(now.height(), label->heightForWidth(now.width()))};
        return now.expandedTo(label->sizeHint());
    }
    if (auto* button = qobject_cast<QPushButton*>(w))
        return buttonTextFits(button) ? now : now.expandedTo(button->sizeHint());
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w))
        return {now.width(), qMax(now.height(), w->sizeHint().height())};
    return now;
}

// One control placed by coordinates while its container is fitted.
struct Placed {
    QWidget* widget;
    QRect before;    // as it was
    QRect taken;     // the part of it that was in use: a label sized to text used no more than its text
    QPoint at;       // where it goes
    QSize size;      // the size it takes
};

// A control laid inside another on purpose (a label behind a list, seen while the list is
// empty) pushes nothing and is pushed by nothing there.
bool layered(const Placed& a, const Placed& b)
{
    return a.widget && b.widget && (a.taken.contains(b.taken) || b.taken.contains(a.taken));
}

// The room kept between a control that grew and the one it pushes: the distance they had, but
// no more than the designs' usual margin, so that a control pushes only what it would reach.
int keptDistance(int before)
{
    return qBound(0, before, 8);
}

bool shareARow(const Placed& a, const Placed& b)
{
    const int overlap = qMin(a.taken.bottom(), b.taken.bottom()) - qMax(a.taken.top(), b.taken.top()) + 1;
    return overlap > qMin(a.taken.height(), b.taken.height()) / 2;
}

bool shareAColumn(const Placed& a, const Placed& b)
{
    return a.at.x() < b.at.x() + b.size.width() && b.at.x() < a.at.x() + a.size.width();
}

// A control that grew pushes what it would otherwise reach: what stood to its right in its row,
// then what stood below it in its column.
void moveAlong(std::vector<Placed>& placed)
{
    std::vector<Placed*> order;
    for (Placed& p : placed)
        order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](const Placed* a, const Placed* b) {
        return a->before.left() < b->before.left();
    });
    for (size_t j = 0; j < order.size(); ++j) {
        Placed& b = *order[j];
        for (size_t i = 0; i < j; ++i) {
            const Placed& a = *order[i];
            // A group box's title (no widget) pushes only downwards.
            if (!a.widget || a.before.left() >= b.before.left() || !shareARow(a, b) || layered(a, b))
                continue;
            const int gap = keptDistance(b.before.left() - (a.taken.left() + a.taken.width()));
            b.at.setX(qMax(b.at.x(), a.at.x() + a.size.width() + gap));
        }
    }
    std::stable_sort(order.begin(), order.end(), [](const Placed* a, const Placed* b) {
        return a->before.top() < b->before.top();
    });
    for (size_t j = 0; j < order.size(); ++j) {
        Placed& b = *order[j];
        for (size_t i = 0; i < j; ++i) {
            const Placed& a = *order[i];
            if (a.before.top() >= b.before.top() || shareARow(a, b) || !shareAColumn(a, b) || layered(a, b))
                continue;
            const int gap = keptDistance(b.before.top() - (a.taken.top() + a.taken.height()));
            b.at.setY(qMax(b.at.y(), a.at.y() + a.size.height() + gap));
        }
    }
}

QSize extent(const std::vector<Placed>& placed, bool before)
{
    QSize size;
    for (const Placed& p : placed) {
        const QRect r = before ? p.taken : QRect(p.at, p.size);
        size = size.expandedTo(QSize(r.left() + r.width(), r.top() + r.height()));
    }
    return size;
}

// A dialog is centred on the desktop: it grows around its centre.
void growWindow(QWidget* window, QSize grown)
{
    const QSize old = window->size();
    if (window->minimumSize() != window->maximumSize()) {
        window->resize(grown);
        return;
    }
    window->setFixedSize(grown);
    window->move(window->pos() - QPoint((grown.width() - old.width()) / 2, (grown.height() - old.height()) / 2));
}

// Asks the layout that places `w` for the height its controls need. The width is left to the
// user: a window that can be resized keeps the size its user chose, and one at least as wide
// as designed has room for every row that grew taller.
void askForRoom(QWidget* w, QSize need)
{
    QSize least = w->minimumSize();
    if (w->layout())
        least = least.expandedTo(w->layout()->totalMinimumSize());
    if (need.height() > least.height()) {
        w->setMinimumHeight(need.height());
        w->setMaximumHeight(qMax(w->maximumHeight(), need.height()));
    }
}

// The title of a group box, as a control at its top that its first row must stay below. Its
// designed height is that of a line in the design font.
Placed titleOf(const QGroupBox* box)
{
    const int designed = QFontMetrics(DesignFont()).height();
    const int now = box->fontMetrics().height();
    return {nullptr, QRect(0, 0, box->width(), designed), QRect(0, 0, box->width(), qMin(designed, now)),
            QPoint(0, 0), QSize(box->width(), now)};
}

void fitContainer(QWidget* container)
{
    std::vector<Placed> placed;
    std::vector<QWidget*> inner;
    for (QObject* child : container->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow())
            continue;
        if (holdsControls(w))
            inner.push_back(w);
        if (!placedByLayout(w))
            placed.push_back({w, w->geometry(), w->geometry(), w->pos(), w->size()});
    }
    // The boxes inside first: their growth is what this one has to make room for. What a box
    // had before counts as its designed size.
    for (QWidget* w : inner)
        fitContainer(w);
    if (placed.empty())
        return;
    for (Placed& p : placed) {
        const QSize now = p.widget->size();
        p.size = holdsControls(p.widget) ? now : sizeForText(p.widget, now);
        if (sizedToText(p.widget))
            p.taken.setSize(p.before.size().boundedTo(p.size));
    }
    const QSize before = extent(placed, true);
    auto* box = qobject_cast<QGroupBox*>(container);
    if (box)
        placed.push_back(titleOf(box));
    moveAlong(placed);
    if (box)
        placed.pop_back();

    const QSize old = container->size();
    const bool layoutDecides = !container->isWindow() && (placedByLayout(container) || container->layout());
    // The margin round the controls as designed; where a layout sizes the container, its size
    // says nothing of the design, and no more than the usual margin is asked for.
    QSize margin = (old - before).expandedTo(QSize(0, 0));
    if (layoutDecides)
        margin = margin.boundedTo(QSize(8, 8));
    QSize need = extent(placed, false) + margin;
    if (box)
        need.setWidth(qMax(need.width(), box->minimumSizeHint().width()));
    const QSize grown = layoutDecides || container->layout() ? old : old.expandedTo(need);
    // A list or grid that reached the bottom or the right of what it is in grows with it.
    // It keeps the distance it had from that edge, wherever it was pushed to. The designs line
    // controls up by eye: one that ends within the usual margin of the lowest reaches the bottom.
    for (Placed& p : placed) {
        if (!qobject_cast<QAbstractScrollArea*>(p.widget))
            continue;
        if (p.before.top() + p.before.height() + 8 >= before.height()) {
            const int below = old.height() - (p.before.top() + p.before.height());
            p.size.setHeight(qMax(p.size.height(), grown.height() - below - p.at.y()));
        }
        if (p.before.left() + p.before.width() + 8 >= before.width()) {
            const int right = old.width() - (p.before.left() + p.before.width());
            p.size.setWidth(qMax(p.size.width(), grown.width() - right - p.at.x()));
        }
    }
    for (const Placed& p : placed)
        if (p.widget->geometry() != QRect(p.at, p.size))
            p.widget->setGeometry(QRect(p.at, p.size));

    if (container->isWindow() && container->layout())
        container->layout()->activate();
    else if (layoutDecides)
        askForRoom(container, need);
    else if (grown != old && container->isWindow())
        growWindow(container, grown);
    else if (grown != old)
        container->resize(grown);
}

// Refits its window when the window or a part of it is shown, and when a control placed by
// coordinates asks for another size (a label's text or font changed) while it is shown.
class TextFitter : public QObject {
public:
    explicit TextFitter(QWidget* window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A page of a tab widget is shown when the user turns to it.
        const bool shown = event->type() == QEvent::Show;
        // A container with a layout is refitted by its layout; the window's own layout asks often.
        const bool changed = event->type() == QEvent::LayoutRequest && m_window->isVisible()
            && !static_cast<QWidget*>(watched)->layout();
        if ((shown || changed) && !m_fitting) {
            m_fitting = true;
            FitToText(m_window);
            m_fitting = false;
        }
        return false;
    }

private:
    QWidget* m_window;
    bool m_fitting = false;
};

void watchContainers(QWidget* w, TextFitter* fitter)
{
    if (!w->layout())
        w->installEventFilter(fitter);
    for (QObject* child : w->children())
        if (auto* inner = qobject_cast<QWidget*>(child); inner && !inner->isWindow() && holdsControls(inner))
            watchContainers(inner, fitter);
}

} // namespace

void FitToText(QWidget* window)
{
    fitContainer(window);
}

void KeepTextWhole(QWidget* window)
{
    if (!window->property(KeepsTextWhole).toBool()) {
        window->setProperty(KeepsTextWhole, true);
        auto* fitter = new TextFitter(window);
        window->installEventFilter(fitter);
        watchContainers(window, fitter);
    }
    FitToText(window);
}
