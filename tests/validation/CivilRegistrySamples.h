#pragma once

#include <QString>
#include <QStringList>

// The minimal movements of the civil-registry layouts, kept as files beside the tests, and
// what the tests build from them.
namespace tramora::test::civil {

// The sample document whose root element is root ("movimentoNascimentoTO", "CARGAREGISTROS"),
// declaration and indentation as written.
QString sample(const QString &root);

// The document's root element without the declaration, as an index file carries it.
QString element(const QString &document);

// A SIRC movement of the sample's kind holding the sample's record once under each of the
// given kinds ("Inclusao", "Exclusao", "Alteracao"), in the given order.
QString movement(const QString &root, const QStringList &kinds);

} // namespace tramora::test::civil
