#pragma once

class QLineEdit;
class QWidget;

namespace tramora {

// A field of a period, day/month/year typed through the period mask, as wide as a date.
QLineEdit *createPeriodField(QWidget *parent);

} // namespace tramora
