#include "HttpsTestServer.h"

#include "platform/SystemAuthorities.h"
#include "update/HttpsClient.h"

#include <QFile>
#include <QTest>

#include <windows.h>

#include <wincrypt.h>

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <vector>

using namespace tramora;

namespace {

// Every root the Windows store holds, as the system keeps it (DER).
std::vector<QByteArray> windowsRoots()
{
    std::vector<QByteArray> roots;
    const HCERTSTORE store
        = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                        CERT_SYSTEM_STORE_LOCAL_MACHINE | CERT_STORE_READONLY_FLAG, L"ROOT");
    if (!store)
        return roots;
    PCCERT_CONTEXT context = nullptr;
    while ((context = CertEnumCertificatesInStore(store, context)))
        roots.emplace_back(reinterpret_cast<const char *>(context->pbCertEncoded),
                           qsizetype(context->cbCertEncoded));
    CertCloseStore(store, 0);
    return roots;
}

// How many of the certificates the store OpenSSL verifies against holds.
int heldByOpenSslStore(const std::vector<QByteArray> &certificates)
{
    X509_STORE *store = X509_STORE_new();
    if (!store || !addSystemAuthorities(store)) {
        X509_STORE_free(store);
        return 0;
    }
    STACK_OF(X509_OBJECT) *objects = X509_STORE_get0_objects(store);
    int held = 0;
    for (const QByteArray &der : certificates) {
        const unsigned char *bytes = reinterpret_cast<const unsigned char *>(der.constData());
        X509 *certificate = d2i_X509(nullptr, &bytes, long(der.size()));
        for (int i = 0; certificate && i < sk_X509_OBJECT_num(objects); ++i) {
            const X509 *present = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i));
            if (present && X509_cmp(present, certificate) == 0) {
                ++held;
                break;
            }
        }
        X509_free(certificate);
    }
    X509_STORE_free(store);
    return held;
}

HttpsReply askFor(const QString &baseUrl, const QString &extraCa)
{
    const HttpsClient client(extraCa);
    return client.get((baseUrl + QStringLiteral("/atualizacao/versao.txt")).toUtf8(),
                      HttpsLimits{5000, 10000, 0});
}

} // namespace

// The central's certificate is trusted through the Windows certificate store and through
// Data\CentralCA.pem.
class TestSystemTrust final : public QObject
{
    Q_OBJECT

private slots:
    void trustsTheRootsOfTheWindowsStore();
    void trustsTheExtraFileBesideThem();
};

void TestSystemTrust::trustsTheRootsOfTheWindowsStore()
{
    // An office's IT installs its authorities there; Wine fills it from the host's bundle.
    const std::vector<QByteArray> roots = windowsRoots();
    QVERIFY(!roots.empty());
    QCOMPARE(heldByOpenSslStore(roots), int(roots.size()));
}

void TestSystemTrust::trustsTheExtraFileBesideThem()
{
    test::HttpsTestServer server;
    QVERIFY(server.isRunning());
    server.publish(QStringLiteral("versao.txt"), "3.0.0.2");

    const HttpsReply unknown = askFor(server.baseUrl(), QString());
    QVERIFY2(!unknown.succeeded(), "an authority in no store must not be trusted");

    const HttpsReply byFile = askFor(server.baseUrl(), test::testAuthorityFile());
    QVERIFY2(byFile.succeeded(), qPrintable(byFile.error));
    QCOMPARE(byFile.body, QByteArray("3.0.0.2"));
}

QTEST_GUILESS_MAIN(TestSystemTrust)
#include "tst_systemtrust.moc"
