#include "Boodskap.h"

#include "shared/AppTitle.h"

#include <QMessageBox>

namespace {

MessageResponder& responder()
{
    static MessageResponder installed;
    return installed;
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

    // Messages separate their lines by a carriage return alone, which a label does not break on.
    QString shown = BoodskapS;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');

    QMessageBox box;
    box.setWindowTitle(AppTitle);
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);   // invalid-word lists hold "<" and ">"
    box.setText(shown);
    box.setStandardButtons(Vraag ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok || !Vraag;
}
