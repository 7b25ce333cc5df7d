/*
 * Shows messages and questions in a modal box, or hands them to an installed responder whose
 * answer is returned instead. Both public functions ask the responder first, so no box is created
 * while one is set.
 */
#include "Boodskap.h"

#include "shared/AppTitle.h"

#include <QMessageBox>

namespace {

MessageResponder& responder()
{
    static MessageResponder installed;
    return installed;
}

// Messages separate their lines by a carriage return alone, which a label does not break on.
void setMessageText(QMessageBox& box, const QString& text)
{
    QString shown = text;
    // Pairs go first: replacing the lone carriage returns first would turn each "\r\n" into two
    // line breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    box.setWindowTitle(AppTitle);
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);   // invalid-word lists hold "<" and ">"
    box.setText(shown);
}

} // namespace

void setMessageResponder(MessageResponder newResponder)
{
    responder() = std::move(newResponder);
}

bool Boodskap(const QString& BoodskapS, bool Vraag)
{
    if (responder())
        return responder()(AppTitle, BoodskapS, Vraag);

    QMessageBox box;
    setMessageText(box, BoodskapS);
    box.setStandardButtons(Vraag ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    // Closing a box that has only OK by other means still gives true, since there was nothing to
    // refuse.
    return box.exec() == QMessageBox::Ok || !Vraag;
}

bool BoodskapYesNo(const QString& question)
{
    if (responder())
        return responder()(AppTitle, question, true);

    QMessageBox box;
    setMessageText(box, question);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    // Escape and the close box therefore answer No as well.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
