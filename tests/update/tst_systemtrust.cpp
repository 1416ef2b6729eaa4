/*
 * Checks that the update client trusts the test server's authority only through the current user's
 * Windows root store or an extra PEM file handed to the client. TrustedRoot puts the authority
 * into that store when built and takes it out when destroyed, so the request inside the scoped
 * block sees it trusted and the request after the block sees it untrusted again. askFor builds a
 * new client for every request, carrying only the extra file it is given.
 */
#include "HttpsTestServer.h"

#include "update/HttpsClient.h"

#include <QFile>
#include <QTest>

#include <windows.h>

#include <wincrypt.h>

using namespace tramora;

namespace {

// The test authority in the user's store of trusted roots, for the life of the object, as
// an office's IT installs its own.
class TrustedRoot final
{
public:
    // Only the first certificate of the file is used: the text between the first BEGIN marker and
    // the first END marker is decoded from Base64 to DER. An unreadable file, a missing marker or
    // a failed store call leaves m_added null, so the failure shows at the test's QVERIFY on
    // isAdded.
    explicit TrustedRoot(const QString &pemFile)
    {
        QFile file(pemFile);
        if (!file.open(QIODevice::ReadOnly))
            return;
        QByteArray pem = file.readAll();
        const QByteArray begin = "-----BEGIN CERTIFICATE-----";
        const QByteArray end = "-----END CERTIFICATE-----";
        const qsizetype from = pem.indexOf(begin);
        const qsizetype to = pem.indexOf(end);
        // to < from also rejects a file whose END marker comes before its first BEGIN marker.
        if (from < 0 || to < from)
            return;
        // The default, lenient Base64 decoding skips the line breaks inside the PEM body.
        const QByteArray der
            = QByteArray::fromBase64(pem.mid(from + begin.size(), to - from - begin.size()));
        m_store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER,
                                L"ROOT");
        // CERT_STORE_ADD_REPLACE_EXISTING lets the add succeed even when the certificate is
        // already in the store. The context returned in m_added is the one the destructor deletes.
        if (m_store
            && !CertAddEncodedCertificateToStore(
                m_store, X509_ASN_ENCODING, reinterpret_cast<const BYTE *>(der.constData()),
                DWORD(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, &m_added))
            m_added = nullptr;
    }
    ~TrustedRoot()
    {
        // The certificate is deleted while the store is still open, and the store is closed only
        // afterwards.
        if (m_added)
            CertDeleteCertificateFromStore(m_added); // frees the context
        if (m_store)
            CertCloseStore(m_store, 0);
    }
    // A copy would delete the same certificate context and close the same store a second time.
    TrustedRoot(const TrustedRoot &) = delete;
    TrustedRoot &operator=(const TrustedRoot &) = delete;

    bool isAdded() const { return m_added != nullptr; }

private:
    HCERTSTORE m_store = nullptr;
    PCCERT_CONTEXT m_added = nullptr;
};

// With an empty extraCa, the client has no authority file of its own to add.
HttpsReply askFor(const QString &baseUrl, const QString &extraCa)
{
    const HttpsClient client(extraCa);
    return client.get((baseUrl + QStringLiteral("/atualizacao/versao.txt")).toUtf8(),
                      HttpsLimits{5000, 10000, 0});
}

} // namespace

// The central's certificate is trusted through the Windows certificate store, where an
// office's IT installs the authority of an inspecting proxy, and through Data\CentralCA.pem.
class TestSystemTrust final : public QObject
{
    Q_OBJECT

private slots:
    void trustsTheWindowsRootStoreAndTheExtraFile();
};

void TestSystemTrust::trustsTheWindowsRootStoreAndTheExtraFile()
{
    test::HttpsTestServer server;
    QVERIFY(server.isRunning());
    server.publish(QStringLiteral("versao.txt"), "3.0.0.2");

    // This first request fixes the baseline: with no file and nothing in the store, the test
    // authority is refused.
    const HttpsReply unknown = askFor(server.baseUrl(), QString());
    QVERIFY2(!unknown.succeeded(), "an authority in no store must not be trusted");

    const HttpsReply byFile = askFor(server.baseUrl(), test::testAuthorityFile());
    QVERIFY2(byFile.succeeded(), qPrintable(byFile.error));
    QCOMPARE(byFile.body, QByteArray("3.0.0.2"));

    {
        // The scope bounds how long the authority stays in the user's store, so the request after
        // the block runs with it removed.
        const TrustedRoot root(test::testAuthorityFile());
        QVERIFY(root.isAdded());
        const HttpsReply byStore = askFor(server.baseUrl(), QString());
        QVERIFY2(byStore.succeeded(), qPrintable(byStore.error));
        QCOMPARE(byStore.body, QByteArray("3.0.0.2"));
    }
    // Passing here shows that the destructor really took the authority out of the store.
    QVERIFY(!askFor(server.baseUrl(), QString()).succeeded());
}

QTEST_GUILESS_MAIN(TestSystemTrust)
#include "tst_systemtrust.moc"
