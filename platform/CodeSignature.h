#pragma once

#include <QByteArray>
#include <QString>

// Code-signing of program files: an Ed25519 signature appended to the file, made by the
// publisher's signing tool (tools/) and checked here against the publisher's public key. The
// key is a build setting; it never comes from a downloaded file.
namespace CodeSignature
{

constexpr int kPublicKeyBytes = 32;
constexpr int kSignatureBytes = 64;
// What follows the signed content: this tag, then the signature.
constexpr char kTrailerTag[] = "SCRBSIG1";
constexpr int kTrailerTagBytes = 8;
constexpr int kTrailerBytes = kTrailerTagBytes + kSignatureBytes;

// The publisher key built into the program (the SCRIBORA_PUBLISHER_KEY build setting, 64 hex
// digits). Empty when the build has none: then no file verifies.
QByteArray PublisherKey();

// 32 raw key bytes from 64 hex digits; empty when the text is anything else.
QByteArray KeyFromHex(const QString& hex);

// The bytes the signature covers for a content whose SHA-512 is given: a fixed tag and the
// digest, so that a large file is hashed in pieces rather than held in memory.
QByteArray SignedMessage(const QByteArray& sha512);

// SHA-512 of the first length bytes of a file, read in pieces; empty when unreadable.
QByteArray HashFilePrefix(const QString& path, qint64 length);

// Whether the file ends with a valid signature of the key over all its bytes before the trailer.
bool VerifyFile(const QString& path, const QByteArray& publicKey);
// The same for content held in memory (a small downloaded text).
bool VerifyBytes(const QByteArray& bytes, const QByteArray& publicKey);

} // namespace CodeSignature
