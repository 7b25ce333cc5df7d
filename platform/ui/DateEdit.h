#pragma once

#include <QDate>
#include <QDateEdit>
#include <QStringList>

#include <optional>

// A date being typed into a date picker, part by part: day, month, year.
struct DateTyping {
    QStringList parts;   // the day, month and year as shown
    int part = 0;        // the part the cursor is in
    // Digits were typed into the current part since the cursor came to it; the next digit adds
    // to them instead of starting the part afresh.
    bool partStarted = false;
    // The cursor came to the current part because the part before it was typed in full; the
    // separator the user types next ends that part, not this one.
    bool movedOnByItself = false;
};

// Starts typing over `date` with the cursor in `part` (0 day, 1 month, 2 year).
DateTyping StartDateTyping(const QDate& date, int part);

// The typing after one more typed character. A digit goes into the current part; a day or month
// typed in full (two digits, or one that no second digit can follow) moves on to the next part.
// A digit that would make the part impossible (day 32, month 13, day or month 00, a fifth year
// digit) is refused. A separator (/ . -) moves on from a part the cursor is still in, and is
// passed over right after a part moved on by itself, so it never skips a part.
DateTyping TypeIntoDate(DateTyping typing, QChar typed);

// The text shown while typing: the parts joined by "/".
QString DateTypingText(const DateTyping& typing);

// The date the typed parts make, when they make one: a day and month of one or two digits and a
// year of four.
std::optional<QDate> TypedDate(const DateTyping& typing);

// The program's date picker: a date in the screen form dd/mm/yyyy with a calendar to pick from,
// typed the way people write dates.
//
// QDateEdit judges every typed digit against the parts not yet typed, so typing a date over
// another one lands elsewhere (31/12 typed over an April date gives 30/12, 29/02/2028 typed over
// 2026 gives 28/02/2028) and its separators skip a part that moved on by itself. Here digits and
// separators are taken by TypeIntoDate instead, and the picker holds the typed date as soon as
// the parts make one. A whole date that is not a date (31/02/2026) is shown as typed and refused:
// the picker keeps, and shows again on leaving or on Enter, the date it held when it was entered.
// Tab and Shift+Tab leave the picker at once, as they leave every other control; the arrow keys
// and the separators move between its parts, the up and down keys and the calendar work as in
// QDateEdit.
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void type(QChar typed);
    void showTyping();
    // Ends the typing: the picker shows its date in full, the typed one or, when the parts make
    // no date, the one it held on entry. True when a typed non-date was refused.
    bool endTyping();

    QDate m_dateOnEntry;
    std::optional<DateTyping> m_typing;
};
