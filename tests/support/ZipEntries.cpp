#include "support/ZipEntries.h"

#include <zip.h>

namespace ZipEntries
{

QList<Entry> Read(const QByteArray& archive)
{
    QList<Entry> entries;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    zip_t* zip =
        source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    if (!zip) {
        zip_source_free(source);
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, zip_uint64_t(i), 0, &stat);
        Entry entry{QString::fromUtf8(stat.name), QByteArray(qsizetype(stat.size), '\0'),
                    stat.comp_method == ZIP_CM_STORE};
        zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (!file || zip_fread(file, entry.bytes.data(), stat.size) != zip_int64_t(stat.size))
            entry.bytes = "(unreadable)";
        if (file)
            zip_fclose(file);
        entries.append(entry);
    }
    zip_discard(zip);
    return entries;
}

QByteArray Bytes(const QList<Entry>& entries, const QString& name)
{
    for (const Entry& entry : entries) {
        if (entry.name == name)
            return entry.bytes;
    }
    return {};
}

} // namespace ZipEntries
