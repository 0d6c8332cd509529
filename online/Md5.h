#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

// MD5 (RFC 1321), used to tell whether two files hold the same bytes.
class CMd5
{
public:
    using Digest = std::array<std::uint8_t, 16>;

    void Update(const void* data, std::size_t size);
    Digest Finish();

    static QString ToHex(const Digest& digest);

private:
    void Transform(const std::uint8_t* block);

    std::uint32_t m_state[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    std::uint64_t m_bytes = 0;
    std::uint8_t m_buffer[64] = {};
};

// Appends the file's MD5 as 32 lowercase hex digits to hexOut; false, with hexOut as it was,
// when the file cannot be read.
bool DigestFile(const QString& path, QString& hexOut);
