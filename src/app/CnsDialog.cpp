/*
 * Asks for the office's CNS number twice, in two fields that accept only digits. OK is enabled
 * only when both fields hold the same non-empty number, and a red label appears when a non-empty
 * confirmation differs from the first field. CnsDialogPrompt::askCns runs the dialog through
 * ProgramEnding::exec and returns the number only when the dialog was accepted with a matching
 * number.
 */
#include "CnsDialog.h"

#include "ProgramEnding.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tramora {

namespace {

QLineEdit *digitsField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    // The maximum length cuts input at maximumDigits characters. The pattern also accepts empty
    // text, so a field may be partly filled while the user types. With 6, "123456" passes, a
    // seventh digit is not taken, and "12a" is rejected.
    field->setMaxLength(CnsDialog::maximumDigits);
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(CnsDialog::maximumDigits)), field));
    return field;
}

} // namespace

CnsDialog::CnsDialog(QWidget *parent)
    : QDialog(parent)
    , m_cns(digitsField(this))
    , m_confirmation(digitsField(this))
    , m_mismatch(new QLabel(this))
    , m_buttons(new QDialogButtonBox(this))
{
    setWindowTitle(QStringLiteral("Tramora"));
    m_cns->setObjectName(QStringLiteral("cns"));
    m_confirmation->setObjectName(QStringLiteral("cnsConfirmation"));
    // Without the office's number every index file is refused; the packages are named after it.
    auto *explanation = new QLabel(QStringLiteral("Informe o Número CNS da serventia (até 6 "
                                                  "dígitos). Ele é usado em todos os envios."),
                                   this);
    explanation->setWordWrap(true);
    m_mismatch->setStyleSheet(QStringLiteral("color: red"));

    m_buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_buttons->addButton(QStringLiteral("Cancela"), QDialogButtonBox::RejectRole);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Número CNS:"), m_cns);
    form->addRow(QStringLiteral("Confirme o número:"), m_confirmation);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addLayout(form);
    layout->addWidget(m_mismatch);
    layout->addWidget(m_buttons);

    connect(m_cns, &QLineEdit::textChanged, this, &CnsDialog::updateState);
    connect(m_confirmation, &QLineEdit::textChanged, this, &CnsDialog::updateState);
    // Runs once here, so OK starts disabled while both fields are empty.
    updateState();
}

QString CnsDialog::cns() const
{
    const QString typed = m_cns->text();
    // An empty result stands for "no usable number": either a field is empty or the two fields
    // differ.
    if (typed.isEmpty() || typed != m_confirmation->text())
        return QString();
    return typed;
}

void CnsDialog::updateState()
{
    // No mismatch is reported while the confirmation is still empty, so the warning does not show
    // before the user starts typing the second field.
    const bool differ
        = !m_confirmation->text().isEmpty() && m_cns->text() != m_confirmation->text();
    m_mismatch->setText(differ ? QStringLiteral("Os dois números não conferem.") : QString());
    const auto accept = m_buttons->buttons();
    // The accept button is found by its role, because the box created the buttons and the dialog
    // keeps no pointer to them.
    for (QAbstractButton *button : accept) {
        if (m_buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            button->setEnabled(!cns().isEmpty());
    }
}

std::optional<QString> CnsDialogPrompt::askCns()
{
    CnsDialog dialog(m_parent);
    // Both conditions are required: the dialog must be accepted and it must hold a matching
    // number. Otherwise the caller gets nullopt.
    if (ProgramEnding::exec(dialog) != QDialog::Accepted || dialog.cns().isEmpty())
        return std::nullopt;
    return dialog.cns();
}

} // namespace tramora
