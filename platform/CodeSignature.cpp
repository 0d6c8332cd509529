/*
 * Checks an Ed25519 signature carried in a trailer at the end of a file or byte array. The trailer
 * is a tag followed by the signature. Everything before it is hashed with SHA-512, and the
 * signature covers a tagged message built around that digest, not the content itself. VerifyFile
 * and VerifyBytes differ only in how they read and hash the content; both end in VerifyMessage, so
 * they accept the same format. Helpers report failure as an empty array, which the verifiers turn
 * into false.
 */
#include "platform/CodeSignature.h"

#include <QFile>
#include <memory>
#include <openssl/evp.h>

#ifndef SCRIBORA_PUBLISHER_KEY
#define SCRIBORA_PUBLISHER_KEY ""
#endif

namespace CodeSignature
{

namespace
{

// Part of the signed bytes: changing one character makes existing signatures fail.
const char kMessageTag[] = "Scribora code signature 1";

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

QByteArray HashBytes(const char* data, qint64 size)
{
    unsigned char digest[64];
    unsigned int digestSize = 0;
    if (!EVP_Digest(data, static_cast<size_t>(size), digest, &digestSize, EVP_sha512(), nullptr))
        return {};
    return QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(digestSize));
}

bool VerifyMessage(const QByteArray& message, const QByteArray& signature,
                   const QByteArray& publicKey)
{
    // OpenSSL gets bare pointers with these constant lengths below, so a shorter array would be
    // read past its end.
    if (publicKey.size() != kPublicKeyBytes || signature.size() != kSignatureBytes)
        return false;
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()),
        kPublicKeyBytes));
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    // Ed25519 does its own hashing, so no digest type is given and the whole message goes in with
    // one call.
    if (!key || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a valid signature; an error may be negative, which would convert to true
    // without the comparison.
    return EVP_DigestVerify(
               context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
               kSignatureBytes, reinterpret_cast<const unsigned char*>(message.constData()),
               static_cast<size_t>(message.size())) == 1;
}

bool HasTrailerTag(const QByteArray& trailer)
{
    return trailer.size() == kTrailerBytes &&
           trailer.startsWith(QByteArray(kTrailerTag, kTrailerTagBytes));
}

} // namespace

QByteArray KeyFromHex(const QString& hex)
{
    if (hex.size() != 2 * kPublicKeyBytes)
        return {};
    // fromHex skips characters that are not hex digits, so a mistyped key would come out shorter
    // instead of being refused.
    for (const QChar c : hex) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return {};
    }
    return QByteArray::fromHex(hex.toLatin1());
}

QByteArray PublisherKey()
{
    return KeyFromHex(QString::fromLatin1(SCRIBORA_PUBLISHER_KEY));
}

QByteArray SignedMessage(const QByteArray& sha512)
{
    // The tag's 25 characters, one zero byte and the 64 digest bytes make 90 bytes.
    return QByteArray(kMessageTag) + '\0' + sha512;
}

QByteArray HashFilePrefix(const QString& path, qint64 length)
{
    QFile file(path);
    if (length < 0 || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha512(), nullptr) != 1)
        return {};
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    qint64 left = length;
    while (left > 0) {
        // Never reads beyond the prefix: a length of 100000 is taken as at most 65536 bytes, then
        // the remaining 34464.
        const qint64 got = file.read(buffer.data(), std::min<qint64>(left, buffer.size()));
        // An end of file before length is reached is a failure, not a digest of less data.
        if (got <= 0)
            return {};
        EVP_DigestUpdate(context.get(), buffer.constData(), static_cast<size_t>(got));
        left -= got;
    }
    unsigned char digest[64];
    unsigned int digestSize = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &digestSize) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(digestSize));
}

bool VerifyFile(const QString& path, const QByteArray& publicKey)
{
    if (publicKey.size() != kPublicKeyBytes)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (size < kTrailerBytes || !file.seek(size - kTrailerBytes))
        return false;
    const QByteArray trailer = file.read(kTrailerBytes);
    file.close();
    if (!HasTrailerTag(trailer))
        return false;
    const QByteArray digest = HashFilePrefix(path, size - kTrailerBytes);
    // Zero bytes of content still hash to 64 bytes, so an empty digest always means failure.
    if (digest.isEmpty())
        return false;
    return VerifyMessage(SignedMessage(digest), trailer.mid(kTrailerTagBytes), publicKey);
}

bool VerifyBytes(const QByteArray& bytes, const QByteArray& publicKey)
{
    if (bytes.size() < kTrailerBytes)
        return false;
    const QByteArray trailer = bytes.right(kTrailerBytes);
    if (!HasTrailerTag(trailer))
        return false;
    const QByteArray digest = HashBytes(bytes.constData(), bytes.size() - kTrailerBytes);
    return !digest.isEmpty() &&
           VerifyMessage(SignedMessage(digest), trailer.mid(kTrailerTagBytes), publicKey);
}

} // namespace CodeSignature
