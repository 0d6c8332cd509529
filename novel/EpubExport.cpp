#include "novel/EpubExport.h"

#include "base/AtomicFile.h"
#include "base/WorkProgress.h"
#include "novel/ChapterHeadings.h"
#include "novel/EpubSettings.h"
#include "novel/NovelStore.h"

#include <QUuid>
#include <deque>
#include <memory>
#include <zip.h>

namespace
{

// Fixed for good: every identifier of every book is derived from it.
const QUuid kIdentifierSpace = QUuid::fromString(u"e505fd31-7ec2-4611-8677-c8b669c271b1");

// Books are read on small devices; fast compression costs them little space on prose.
constexpr zip_uint32_t kCompressionLevel = 1;

const char kMimeType[] = "application/epub+zip";
const char kFolder[] = "OEBPS/";

const char kContainer[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<container version=\"1.0\" "
                          "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
                          "<rootfiles>\n"
                          "<rootfile full-path=\"OEBPS/content.opf\" "
                          "media-type=\"application/oebps-package+xml\"/>\n"
                          "</rootfiles>\n"
                          "</container>\n";

const char kStyle[] = "body { margin: 0 4%; line-height: 1.8; }\n"
                      "h1, h2 { text-align: center; font-size: 1.3em; margin: 1.5em 0 1em 0; }\n"
                      "p { text-indent: 2em; margin: 0 0 0.6em 0; }\n"
                      "ol { list-style-type: none; padding-left: 0; }\n"
                      "div.cover { text-align: center; }\n"
                      "div.cover img { max-width: 100%; max-height: 100%; }\n";

struct ArchiveDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

QString Xhtml(const QString& title, const QString& body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE html>\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                          "xmlns:epub=\"http://www.idpf.org/2007/ops\" "
                          "xml:lang=\"zh-CN\" lang=\"zh-CN\">\n"
                          "<head>\n<title>") +
           EpubExport::XmlText(title) +
           QStringLiteral("</title>\n"
                          "<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"/>\n"
                          "</head>\n<body>\n") +
           body + QStringLiteral("</body>\n</html>\n");
}

QString ChapterFileName(qsizetype index)
{
    return QStringLiteral("chapter%1.xhtml").arg(index + 1);
}

QByteArray ChapterPage(const TxtExport::Chapter& chapter)
{
    QString body =
        QStringLiteral("<h2>") + EpubExport::XmlText(chapter.name) + QStringLiteral("</h2>\n");
    body.reserve(body.size() + chapter.text.size() + chapter.text.size() / 4);
    for (const QStringView paragraph : TxtExport::Paragraphs(chapter.text)) {
        body += QStringLiteral("<p>");
        body += EpubExport::XmlText(paragraph);
        body += QStringLiteral("</p>\n");
    }
    return Xhtml(chapter.name, body).toUtf8();
}

QByteArray NavPage(const QList<TxtExport::Chapter>& chapters)
{
    QString body = QStringLiteral("<nav epub:type=\"toc\" id=\"toc\">\n<h1>目录</h1>\n<ol>\n");
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        body += QStringLiteral("<li><a href=\"") + ChapterFileName(i) + QStringLiteral("\">") +
                EpubExport::XmlText(chapters[i].name) + QStringLiteral("</a></li>\n");
    }
    body += QStringLiteral("</ol>\n</nav>\n");
    return Xhtml(QStringLiteral("目录"), body).toUtf8();
}

// The media type and file name extension of a cover picture, from its first bytes.
bool CoverType(const QByteArray& bytes, QString& mediaType, QString& extension)
{
    if (bytes.startsWith("\xFF\xD8\xFF")) {
        mediaType = QStringLiteral("image/jpeg");
        extension = QStringLiteral("jpg");
        return true;
    }
    if (bytes.startsWith("\x89PNG\r\n\x1A\n")) {
        mediaType = QStringLiteral("image/png");
        extension = QStringLiteral("png");
        return true;
    }
    return false;
}

QByteArray CoverPage(const QString& imageName)
{
    return Xhtml(QStringLiteral("封面"), QStringLiteral("<div class=\"cover\"><img src=\"") +
                                             imageName +
                                             QStringLiteral("\" alt=\"封面\"/></div>\n"))
        .toUtf8();
}

QByteArray PackageDocument(const EpubExport::Book& book, qsizetype chapters,
                           const QString& coverType, const QString& coverName)
{
    const QString date = book.made.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    QString opf = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
                                 "unique-identifier=\"book-id\" xml:lang=\"zh-CN\">\n"
                                 "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                                 "<dc:identifier id=\"book-id\">") +
                  EpubExport::XmlText(book.identifier) + QStringLiteral("</dc:identifier>\n") +
                  QStringLiteral("<dc:title>") + EpubExport::XmlText(book.title) +
                  QStringLiteral("</dc:title>\n");
    if (!book.author.isEmpty())
        opf += QStringLiteral("<dc:creator id=\"author\">") + EpubExport::XmlText(book.author) +
               QStringLiteral("</dc:creator>\n");
    opf += QStringLiteral("<dc:language>zh-CN</dc:language>\n<dc:date>") + date +
           QStringLiteral("</dc:date>\n<meta property=\"dcterms:modified\">") + date +
           QStringLiteral("</meta>\n");
    // Readers that only know the older package format find the cover by this.
    if (!coverName.isEmpty())
        opf += QStringLiteral("<meta name=\"cover\" content=\"cover-image\"/>\n");
    opf += QStringLiteral("</metadata>\n<manifest>\n"
                          "<item id=\"nav\" href=\"nav.xhtml\" "
                          "media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
                          "<item id=\"style\" href=\"style.css\" media-type=\"text/css\"/>\n");
    if (!coverName.isEmpty())
        opf += QStringLiteral("<item id=\"cover-image\" href=\"%1\" media-type=\"%2\" "
                              "properties=\"cover-image\"/>\n"
                              "<item id=\"cover\" href=\"cover.xhtml\" "
                              "media-type=\"application/xhtml+xml\"/>\n")
                   .arg(coverName, coverType);
    for (qsizetype i = 0; i < chapters; ++i)
        opf +=
            QStringLiteral("<item id=\"c%1\" href=\"%2\" media-type=\"application/xhtml+xml\"/>\n")
                .arg(i + 1)
                .arg(ChapterFileName(i));
    opf += QStringLiteral("</manifest>\n<spine>\n");
    if (!coverName.isEmpty())
        opf += QStringLiteral("<itemref idref=\"cover\"/>\n");
    for (qsizetype i = 0; i < chapters; ++i)
        opf += QStringLiteral("<itemref idref=\"c%1\"/>\n").arg(i + 1);
    opf += QStringLiteral("</spine>\n</package>\n");
    return opf.toUtf8();
}

int CancelRequested(zip_t*, void* progress)
{
    return CWorkProgress::Cancelled(static_cast<const CWorkProgress*>(progress)) ? 1 : 0;
}

// An archive made in memory. The entries' bytes are held until it is closed, since libzip reads
// them only then.
class CArchiveInMemory
{
public:
    CArchiveInMemory() { zip_error_init(&m_error); }
    ~CArchiveInMemory() { zip_error_fini(&m_error); }
    CArchiveInMemory(const CArchiveInMemory&) = delete;
    CArchiveInMemory& operator=(const CArchiveInMemory&) = delete;

    bool Open()
    {
        m_source.reset(zip_source_buffer_create(nullptr, 0, 0, &m_error));
        if (!m_source)
            return false;
        // The archive frees its source on close; the bytes are read from it after that.
        zip_source_keep(m_source.get());
        m_archive.reset(zip_open_from_source(m_source.get(), ZIP_TRUNCATE, &m_error));
        return m_archive != nullptr;
    }

    bool Add(const QString& name, QByteArray bytes, bool compressed, time_t mtime)
    {
        m_held.push_back(std::move(bytes));
        const QByteArray& held = m_held.back();
        zip_source_t* source =
            zip_source_buffer(m_archive.get(), held.constData(), zip_uint64_t(held.size()), 0);
        if (!source)
            return Failed();
        const zip_int64_t index =
            zip_file_add(m_archive.get(), name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return Failed();
        }
        const zip_uint64_t entry = zip_uint64_t(index);
        if (zip_set_file_compression(m_archive.get(), entry,
                                     compressed ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                     compressed ? kCompressionLevel : 0) != 0 ||
            zip_file_set_mtime(m_archive.get(), entry, mtime, 0) != 0)
            return Failed();
        return true;
    }

    bool Close(QByteArray& bytes, CWorkProgress* progress)
    {
        zip_register_cancel_callback_with_state(m_archive.get(), CancelRequested, nullptr,
                                                progress);
        if (zip_close(m_archive.get()) != 0)
            return Failed();
        m_archive.release();
        m_held.clear();
        zip_source_t* source = m_source.get();
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_source_stat(source, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
            zip_source_open(source) != 0) {
            zip_error_set(&m_error, ZIP_ER_INTERNAL, 0);
            return false;
        }
        bytes.resize(qsizetype(stat.size));
        const zip_int64_t read = zip_source_read(source, bytes.data(), stat.size);
        zip_source_close(source);
        if (read != zip_int64_t(stat.size)) {
            bytes.clear();
            zip_error_set(&m_error, ZIP_ER_READ, 0);
            return false;
        }
        return true;
    }

    bool Cancelled() const { return zip_error_code_zip(&m_error) == ZIP_ER_CANCELLED; }
    QString Error() { return QString::fromLocal8Bit(zip_error_strerror(&m_error)); }

private:
    bool Failed()
    {
        zip_error_set(&m_error, zip_error_code_zip(zip_get_error(m_archive.get())),
                      zip_error_code_system(zip_get_error(m_archive.get())));
        return false;
    }

    zip_error_t m_error;
    // Declared first so that the bytes outlive the archive that points into them.
    std::deque<QByteArray> m_held;
    std::unique_ptr<zip_source_t, SourceFree> m_source;
    std::unique_ptr<zip_t, ArchiveDiscard> m_archive;
};

FileResult Cancelled()
{
    return FileResult::Failure(QString(), QStringLiteral("导出已取消。"));
}

} // namespace

namespace EpubExport
{

QString Identifier(const QString& novelId, const TxtExport::Range& range)
{
    QString name = QStringLiteral("novel:") + novelId;
    if (range.first != 1 || range.last != 0)
        name += QStringLiteral(":chapters:%1-%2").arg(range.first).arg(range.last);
    return QStringLiteral("urn:uuid:") +
           QUuid::createUuidV5(kIdentifierSpace, name).toString(QUuid::WithoutBraces);
}

QString XmlText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Nearly all of a chapter: copied in runs as it stands.
        if ((c >= 0x20 && c < 0x7F && c != u'&' && c != u'<' && c != u'>' && c != u'"') ||
            (c >= 0xA0 && c < 0xD800) || (c >= 0xE000 && c < 0xFFFE))
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        out += text.sliced(run, i - run);
        run = i + 1;
        switch (c) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        case u'\t':
        case u'\n':
        case u'\r':
            out += QChar(c);
            break;
        default:
            // A surrogate without its pair cannot be written; a control character has no
            // place in a book.
            if (QChar::isSurrogate(c))
                out += QChar(QChar::ReplacementCharacter);
            break;
        }
    }
    out += text.sliced(run);
    return out;
}

FileResult MakeBook(const Book& book, const QList<TxtExport::Chapter>& chapters, QByteArray& bytes,
                    CWorkProgress* progress)
{
    bytes.clear();
    const QString folder = QLatin1String(kFolder);
    const time_t mtime = time_t(book.made.toSecsSinceEpoch());
    QString coverType;
    QString coverName;
    if (!book.cover.isEmpty()) {
        QString extension;
        if (!CoverType(book.cover, coverType, extension))
            return FileResult::Failure(QString(),
                                       QStringLiteral("封面图片不是 JPEG 或 PNG 图片。"));
        coverName = QStringLiteral("cover.") + extension;
    }
    CArchiveInMemory archive;
    // Reading systems recognise the book by its first entry: stored, so its bytes show as they
    // are.
    bool made =
        archive.Open() &&
        archive.Add(QStringLiteral("mimetype"), QByteArray(kMimeType), false, mtime) &&
        archive.Add(QStringLiteral("META-INF/container.xml"), QByteArray(kContainer), true,
                    mtime) &&
        archive.Add(folder + QStringLiteral("content.opf"),
                    PackageDocument(book, chapters.size(), coverType, coverName), true, mtime) &&
        archive.Add(folder + QStringLiteral("nav.xhtml"), NavPage(chapters), true, mtime) &&
        archive.Add(folder + QStringLiteral("style.css"), QByteArray(kStyle), true, mtime);
    if (made && !coverName.isEmpty()) {
        // Pictures are compressed already.
        made =
            archive.Add(folder + coverName, book.cover, false, mtime) &&
            archive.Add(folder + QStringLiteral("cover.xhtml"), CoverPage(coverName), true, mtime);
    }
    for (qsizetype i = 0; made && i < chapters.size(); ++i) {
        if (CWorkProgress::Cancelled(progress))
            return Cancelled();
        made = archive.Add(folder + ChapterFileName(i), ChapterPage(chapters[i]), true, mtime);
    }
    if (made)
        made = archive.Close(bytes, progress);
    if (made)
        return FileResult::Success();
    if (archive.Cancelled() || CWorkProgress::Cancelled(progress))
        return Cancelled();
    return FileResult::Failure(QString(), QStringLiteral("无法生成 EPUB 文件：") + archive.Error());
}

FileResult ExportNovel(const CNovelStore& store, const QString& id, const TxtExport::Range& range,
                       const Options& options, QByteArray& bytes,
                       const QHash<QString, QString>& overrides, CWorkProgress* progress)
{
    bytes.clear();
    Book book{Identifier(id, range),
              {},
              EpubSettings::CleanAuthor(options.author),
              options.made.isValid() ? options.made : QDateTime::currentDateTimeUtc(),
              {}};
    if (!options.coverPath.isEmpty()) {
        const FileResult read = ReadWholeFile(options.coverPath, book.cover);
        if (!read || read.missing)
            return FileResult::Failure(options.coverPath, read.missing
                                                              ? QStringLiteral("封面图片不存在。")
                                                              : read.message);
        QString type;
        QString extension;
        if (!CoverType(book.cover, type, extension))
            return FileResult::Failure(options.coverPath,
                                       QStringLiteral("封面图片不是 JPEG 或 PNG 图片。"));
    }
    NovelInfo info;
    if (FileResult read = store.ReadNovelInfo(id, info); !read)
        return read;
    book.title = ChapterHeadings::ChapterName(info.name);
    if (book.title.isEmpty())
        book.title = id;
    QList<TxtExport::Chapter> chapters;
    int numbered = 0;
    if (FileResult read =
            TxtExport::ReadChapterRange(store, id, range, chapters, numbered, overrides, progress);
        !read)
        return read;
    for (TxtExport::Chapter& chapter : chapters)
        chapter.name = ChapterHeadings::ExportedName(chapter.name, numbered);
    return MakeBook(book, chapters, bytes, progress);
}

} // namespace EpubExport
