#include "DateEdit.h"

#include "base/Dates.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

constexpr int DayPart = 0;
constexpr int YearPart = 2;
constexpr int PartLength[] = {2, 2, 4};

// The highest value of a day or month part.
int highestOf(int part)
{
    return part == DayPart ? 31 : 12;
}

bool isTypedDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isPartSeparator(QChar c)
{
    return c == u'/' || c == u'.' || c == u'-';
}

// Whether `text` may stand in `part` while it is typed: two digits of a day or month must make
// one; a single digit may still grow into one (0 into 01 to 09).
bool fitsPart(int part, const QString& text)
{
    if (text.size() > PartLength[part])
        return false;
    if (part == YearPart || text.size() < 2)
        return true;
    const int value = text.toInt();
    return value >= 1 && value <= highestOf(part);
}

// No further digit can follow: the part is full, or a first digit that no second one can
// follow (4 to 9 as a day, 2 to 9 as a month).
bool partComplete(int part, const QString& text)
{
    if (text.size() == PartLength[part])
        return true;
    return part != YearPart && text.size() == 1 && text.toInt() * 10 > highestOf(part);
}

bool isEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

DateTyping StartDateTyping(const QDate& date, int part)
{
    DateTyping typing;
    typing.parts = DateToMyString(date).split(u'/');
    typing.part = qBound(0, part, YearPart);
    return typing;
}

DateTyping TypeIntoDate(DateTyping typing, QChar typed)
{
    if (isTypedDigit(typed)) {
        const QString text = (typing.partStarted ? typing.parts[typing.part] : QString()) + typed;
        if (!fitsPart(typing.part, text))
            return typing;
        typing.parts[typing.part] = text;
        typing.partStarted = true;
        typing.movedOnByItself = false;
        if (typing.part < YearPart && partComplete(typing.part, text)) {
            ++typing.part;
            typing.partStarted = false;
            typing.movedOnByItself = true;
        }
        return typing;
    }
    if (isPartSeparator(typed)) {
        if (typing.movedOnByItself) {
            typing.movedOnByItself = false;
            return typing;
        }
        if (typing.part < YearPart) {
            ++typing.part;
            typing.partStarted = false;
        }
    }
    return typing;
}

QString DateTypingText(const DateTyping& typing)
{
    return typing.parts.join(u'/');
}

std::optional<QDate> TypedDate(const DateTyping& typing)
{
    if (typing.parts.size() != 3 || typing.parts[YearPart].size() != PartLength[YearPart])
        return std::nullopt;
    const QString screenForm = typing.parts[0].rightJustified(2, u'0') + u'/'
        + typing.parts[1].rightJustified(2, u'0') + u'/' + typing.parts[YearPart];
    if (!TestMyDate(screenForm))
        return std::nullopt;
    return MyStringToDate(screenForm);
}

DateEdit::DateEdit(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
}

QValidator::State DateEdit::validate(QString& input, int& pos) const
{
    // While a date is typed the text is TypeIntoDate's; QDateEdit would fit each part to the
    // others (31/02 into 28/02) as soon as the text is shown.
    if (m_typing)
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

bool DateEdit::event(QEvent* event)
{
    // QDateEdit would spend Tab on walking its own parts before letting the focus go.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            QAbstractSpinBox::focusNextPrevChild(forward);
            event->accept();
            return true;
        }
    }
    return QDateEdit::event(event);
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    // Digits and separators go into the date; any other character is refused there, without
    // ending the typing.
    if (plain && text.size() == 1 && text[0].isPrint()) {
        type(text[0]);
        event->accept();
        return;
    }
    // Enter on a refused date must not also press the dialog's default button, as if the date
    // put back had been typed.
    if (endTyping() && isEnter(event)) {
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void DateEdit::type(QChar typed)
{
    if (!m_dateOnEntry.isValid())
        m_dateOnEntry = date();
    if (!m_typing)
        m_typing = StartDateTyping(date(), currentSectionIndex());
    m_typing = TypeIntoDate(*m_typing, typed);
    const std::optional<QDate> typedDate = TypedDate(*m_typing);
    const bool takeable = typedDate && *typedDate >= minimumDate() && *typedDate <= maximumDate();
    setDate(takeable ? *typedDate : m_dateOnEntry);
    showTyping();
}

void DateEdit::showTyping()
{
    // QDateEdit must not read the unfinished text: it would fit each part to the others.
    const QSignalBlocker blocker(lineEdit());
    lineEdit()->setText(DateTypingText(*m_typing));
    int start = 0;
    for (int i = 0; i < m_typing->part; ++i)
        start += int(m_typing->parts[i].size()) + 1;
    const int length = int(m_typing->parts[m_typing->part].size());
    if (m_typing->partStarted)
        lineEdit()->setCursorPosition(start + length);
    else
        lineEdit()->setSelection(start, length);
}

bool DateEdit::endTyping()
{
    if (!m_typing)
        return false;
    const bool refused = date() != TypedDate(*m_typing);
    const int part = m_typing->part;
    m_typing.reset();
    {
        const QSignalBlocker blocker(lineEdit());
        lineEdit()->setText(textFromDateTime(dateTime()));
    }
    setCurrentSectionIndex(part);
    return refused;
}

void DateEdit::focusInEvent(QFocusEvent* event)
{
    m_dateOnEntry = date();
    m_typing.reset();
    QDateEdit::focusInEvent(event);
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    endTyping();
    QDateEdit::focusOutEvent(event);
}

void DateEdit::mousePressEvent(QMouseEvent* event)
{
    endTyping();
    QDateEdit::mousePressEvent(event);
}
