/*
 * Puts value checks behind edit boxes. The check and its message work on the box's text alone; a
 * failure is then shown to the user and the focus goes back to the box. The e-mail check runs the
 * general text check first, so its pattern only sees text that passed that one.
 */
#include "EditChecks.h"

#include "Boodskap.h"
#include "platform/ui/LabeledEdit.h"
#include "shared/Checks.h"

// Must stand before the include: it maps the pcre2 names to their 16-bit forms, which read
// QString's UTF-16 units directly.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QTabWidget>

#include <memory>

namespace {

// Without a page control this does nothing; otherwise `Sheet` must already be one of its pages.
void showSheet(QTabWidget* Page, QWidget* Sheet)
{
    if (Page)
        Page->setCurrentWidget(Sheet);
}

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};

const pcre2_code* emailPattern()
{
    // The anchors hold for the whole text only: in multi-line mode, and with a "$" that also
    // matches before a final line break, a pasted line break would let a text through that is
    // not an address.
    static const std::unique_ptr<pcre2_code, CodeDeleter> code = [] {
        static const char16_t pattern[] = u"^[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,6}$";
        int error = 0;
        PCRE2_SIZE offset = 0;
        pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern),
                                             PCRE2_ZERO_TERMINATED,
                                             PCRE2_CASELESS | PCRE2_DOLLAR_ENDONLY, &error, &offset,
                                             nullptr);
        Q_ASSERT(compiled);
        return std::unique_ptr<pcre2_code, CodeDeleter>(compiled);
    }();
    return code.get();
}

} // namespace

bool IsEmailAddress(const QString& text)
{
    const pcre2_code* code = emailPattern();
    // Each call has its own match data; only the compiled pattern is shared.
    const std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> match(
        pcre2_match_data_create_from_pattern(code, nullptr), pcre2_match_data_free);
    // The length is passed, so a null character inside the text does not end it early.
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.utf16()),
                               PCRE2_SIZE(text.size()), 0, 0, match.get(), nullptr);
    // No match and matching errors are both negative, so either counts as no address.
    return rc >= 0;
}

bool ToetsText(LabeledEdit* edit, int RequiredLength, bool TestOnlynumbers, bool TestInvalids,
               bool TestDeadSpace, QTabWidget* Page, QWidget* Sheet)
{
    const QString text = edit->text();
    if (ToetsText(text, RequiredLength, TestOnlynumbers, TestInvalids, TestDeadSpace))
        return true;
    const QString message = ToetsTextMessage(edit->labelText(), text, RequiredLength,
                                             TestOnlynumbers, TestInvalids);
    showSheet(Page, Sheet);
    Boodskap(message);
    edit->setFocus();
    return false;
}

bool ToetsGetal(LabeledEdit* Getal, bool AllowNul, bool AllowNegative, QTabWidget* Page,
                QWidget* Sheet)
{
    if (ToetsGetal(Getal->text(), AllowNul, AllowNegative))
        return true;
    showSheet(Page, Sheet);
    Boodskap(InvalidValueMessage(Getal->labelText()));
    Getal->setFocus();
    return false;
}

bool ToetsEmail(LabeledEdit* edit, int RequiredLength, bool TestOnlynumbers, bool TestInvalids,
                bool TestDeadSpace, QTabWidget* Page, QWidget* Sheet)
{
    if (!ToetsText(edit, RequiredLength, TestOnlynumbers, TestInvalids, TestDeadSpace))
        return false;
    if (IsEmailAddress(edit->text()))
        return true;
    Boodskap(QStringLiteral("Email address supplied invalid."));
    showSheet(Page, Sheet);
    edit->setFocus();
    return false;
}
