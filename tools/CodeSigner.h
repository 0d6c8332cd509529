#pragma once

#include <QByteArray>
#include <QString>

// The publisher's side of code-signing: makes Ed25519 key pairs and appends the signature that
// platform/CodeSignature.h checks to a release file.
namespace CodeSigner
{

struct KeyPair {
    QByteArray privatePem; // PKCS #8 PEM
    QByteArray publicKey;  // 32 raw bytes
};

// A new key pair; empty fields when OpenSSL fails.
KeyPair GenerateKeyPair();
// The raw public key of a private key in PEM; empty when the PEM is not an Ed25519 key.
QByteArray PublicKeyOf(const QByteArray& privatePem);
// Appends the signature trailer to the file; error says why when it returns false.
bool SignFile(const QString& path, const QByteArray& privatePem, QString* error = nullptr);

} // namespace CodeSigner
