// scribora-sign: the publisher's signing tool.
//   scribora-sign keygen PRIVATE.pem          makes a key pair, prints the public key (hex)
//   scribora-sign pubkey PRIVATE.pem          prints the public key of a private key
//   scribora-sign sign PRIVATE.pem FILE...    appends the signature to each file
//   scribora-sign verify PUBLICHEX FILE...    checks each file
// The public key in hex is what the build setting SCRIBORA_PUBLISHER_KEY takes.
#include "platform/CodeSignature.h"
#include "tools/CodeSigner.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <cstdio>

namespace
{

int Usage()
{
    std::fprintf(stderr, "usage: scribora-sign keygen PRIVATE.pem | pubkey PRIVATE.pem |\n"
                         "       sign PRIVATE.pem FILE... | verify PUBLICHEX FILE...\n");
    return 2;
}

QByteArray ReadKeyFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return Usage();
    const QString command = args[0];
    if (command == QLatin1String("keygen") && args.size() == 2) {
        if (QFile::exists(args[1])) {
            std::fprintf(stderr, "%s exists; not overwritten\n", qPrintable(args[1]));
            return 1;
        }
        const CodeSigner::KeyPair pair = CodeSigner::GenerateKeyPair();
        QSaveFile out(args[1]);
        if (pair.privatePem.isEmpty() || !out.open(QIODevice::WriteOnly))
            return 1;
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        out.write(pair.privatePem);
        if (!out.commit())
            return 1;
        std::printf("%s\n", pair.publicKey.toHex().constData());
        return 0;
    }
    if (command == QLatin1String("pubkey") && args.size() == 2) {
        const QByteArray key = CodeSigner::PublicKeyOf(ReadKeyFile(args[1]));
        if (key.isEmpty())
            return 1;
        std::printf("%s\n", key.toHex().constData());
        return 0;
    }
    if (command == QLatin1String("sign") && args.size() >= 3) {
        const QByteArray pem = ReadKeyFile(args[1]);
        int failures = 0;
        for (const QString& file : args.mid(2)) {
            QString error;
            if (!CodeSigner::SignFile(file, pem, &error)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(error));
                ++failures;
            }
        }
        return failures ? 1 : 0;
    }
    if (command == QLatin1String("verify") && args.size() >= 3) {
        const QByteArray key = CodeSignature::KeyFromHex(args[1]);
        int failures = 0;
        for (const QString& file : args.mid(2)) {
            const bool ok = CodeSignature::VerifyFile(file, key);
            std::printf("%s: %s\n", qPrintable(file), ok ? "verified" : "NOT verified");
            failures += ok ? 0 : 1;
        }
        return failures ? 1 : 0;
    }
    return Usage();
}
