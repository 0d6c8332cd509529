#include "tools/CodeSigner.h"

#include "platform/CodeSignature.h"

#include <QFile>
#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace CodeSigner
{

namespace
{

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

Key ReadPrivateKey(const QByteArray& pem)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!bio)
        return nullptr;
    Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

QByteArray RawPublicKey(EVP_PKEY* key)
{
    QByteArray raw(CodeSignature::kPublicKeyBytes, '\0');
    size_t size = static_cast<size_t>(raw.size());
    if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(raw.data()), &size) !=
            1 ||
        size != static_cast<size_t>(CodeSignature::kPublicKeyBytes))
        return {};
    return raw;
}

bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

KeyPair GenerateKeyPair()
{
    KeyPair pair;
    std::unique_ptr<EVP_PKEY_CTX, ContextFree> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY* made = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 ||
        EVP_PKEY_keygen(context.get(), &made) != 1)
        return pair;
    Key key(made);
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    if (!bio ||
        PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return pair;
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    pair.privatePem = QByteArray(data, int(size));
    pair.publicKey = RawPublicKey(key.get());
    return pair;
}

QByteArray PublicKeyOf(const QByteArray& privatePem)
{
    const Key key = ReadPrivateKey(privatePem);
    return key ? RawPublicKey(key.get()) : QByteArray();
}

bool SignFile(const QString& path, const QByteArray& privatePem, QString* error)
{
    const Key key = ReadPrivateKey(privatePem);
    if (!key)
        return Fail(error, QStringLiteral("the private key is not an Ed25519 key in PEM"));
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return Fail(error, file.errorString());
    const qint64 size = file.size();
    const QByteArray digest = CodeSignature::HashFilePrefix(path, size);
    if (digest.isEmpty())
        return Fail(error, QStringLiteral("the file cannot be read"));
    const QByteArray message = CodeSignature::SignedMessage(digest);
    std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    QByteArray signature(CodeSignature::kSignatureBytes, '\0');
    size_t signatureSize = static_cast<size_t>(signature.size());
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()),
                       &signatureSize, reinterpret_cast<const unsigned char*>(message.constData()),
                       static_cast<size_t>(message.size())) != 1)
        return Fail(error, QStringLiteral("signing failed"));
    const QByteArray trailer =
        QByteArray(CodeSignature::kTrailerTag, CodeSignature::kTrailerTagBytes) + signature;
    if (!file.seek(size) || file.write(trailer) != trailer.size() || !file.flush())
        return Fail(error, file.errorString());
    return true;
}

} // namespace CodeSigner
