/*
 * Creates the masked line edit for a period date, ten characters long and as wide as a sample date
 * plus twelve pixels.
 */
#include "PeriodField.h"

#include "history/PeriodFields.h"

#include <QLineEdit>

namespace tramora {

QLineEdit *createPeriodField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setInputMask(PeriodFields::inputMask());
    field->setMaxLength(10);
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000"))
                         + 12);
    return field;
}

} // namespace tramora
