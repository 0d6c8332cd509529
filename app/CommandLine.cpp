#include "app/CommandLine.h"

#include "app/CloudCommands.h"
#include "app/TerminalProgress.h"
#include "base/AtomicFile.h"
#include "base/FileNames.h"
#include "base/WorkProgress.h"
#include "novel/EpubExport.h"
#include "novel/EpubSettings.h"
#include "novel/ExportTarget.h"
#include "novel/LibraryLock.h"
#include "novel/NovelIndex.h"
#include "novel/NovelStore.h"
#include "novel/PublishCheck.h"
#include "novel/TxtExport.h"
#include "novel/TxtImport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace
{

enum Exit { kDone = 0, kFailed = 1, kUsage = 2, kFound = 3 };

// The options Qt's application object takes for the window.
const QStringList kQtOptionNames = {"platform",      "platformpluginpath",
                                    "platformtheme", "plugin",
                                    "qmljsdebugger", "qwindowgeometry",
                                    "qwindowicon",   "qwindowtitle",
                                    "reverse",       "session",
                                    "display",       "geometry",
                                    "style",         "stylesheet",
                                    "widgetcount",   "name",
                                    "title",         "visual",
                                    "nograb",        "dograb",
                                    "sync",          "fn",
                                    "font",          "bg",
                                    "background",    "fg",
                                    "foreground",    "btn",
                                    "button",        "cmap",
                                    "ncols",         "im",
                                    "inputstyle",    "testability"};

struct Options {
    QCommandLineOption import{
        QStringLiteral("import"),
        QStringLiteral("把 TXT 小说导入小说库，输出名称、编号和章节数（以 TAB 分隔）。"),
        QStringLiteral("FILE")};
    QCommandLineOption exportNovel{
        QStringLiteral("export"),
        QStringLiteral("把小说（名称或编号）导出为 TXT 文件或 EPUB 电子书 OUT（见 --format）。"),
        QStringLiteral("NAME-OR-ID")};
    QCommandLineOption check{
        QStringLiteral("check"),
        QStringLiteral("发布前检查小说（名称或编号）的敏感词、错别字、重复和排版：每处问题一行，"
                       "依次为章节序号、章节名、行、类别、原文、建议，以 TAB 分隔。"
                       "没有问题时退出码为 0，有问题时为 3。"),
        QStringLiteral("NAME-OR-ID")};
    QCommandLineOption chapters{
        QStringLiteral("chapters"),
        QStringLiteral("只导出或检查第 A 到第 B 章（从 1 数起；\"A-\" 到末尾）。"),
        QStringLiteral("A-B")};
    QCommandLineOption encoding{
        QStringLiteral("encoding"),
        QStringLiteral(
            "导入：utf-8、utf-8-bom、utf-16、utf-16le、utf-16be 或 gb18030（默认自动识别）；"
            "导出 TXT：utf-8（默认）或 gb18030。"),
        QStringLiteral("E")};
    QCommandLineOption eol{QStringLiteral("eol"),
                           QStringLiteral("导出 TXT 的换行：crlf（默认）或 lf。"),
                           QStringLiteral("crlf|lf")};
    QCommandLineOption format{QStringLiteral("format"),
                              QStringLiteral("导出的格式：txt（默认）或 epub。"),
                              QStringLiteral("txt|epub")};
    QCommandLineOption author{QStringLiteral("author"),
                              QStringLiteral("EPUB 的作者名（默认用导出对话框记住的作者名）。"),
                              QStringLiteral("NAME")};
    QCommandLineOption cover{QStringLiteral("cover"),
                             QStringLiteral("EPUB 的封面图片，JPEG 或 PNG 文件。"),
                             QStringLiteral("FILE")};
    QCommandLineOption backup{
        QStringLiteral("backup"),
        QStringLiteral("用窗口里“云备份”的设置，把小说库备份到 WebDAV 服务器，作为一个新版本。")};
    QCommandLineOption backups{
        QStringLiteral("backups"),
        QStringLiteral("列出服务器上的备份版本，每个一行：版本、时间、电脑、类别、小说（以 TAB "
                       "分隔）。")};
    QCommandLineOption restore{
        QStringLiteral("restore"),
        QStringLiteral("从服务器恢复版本 VERSION（写在 --restore 之后；默认最新，--backups "
                       "列出版本）：整个小说库只恢复到还没有小说的程序文件夹；与 --novel "
                       "同用时把一部小说作为新小说加入小说库。")};
    QCommandLineOption novel{QStringLiteral("novel"),
                             QStringLiteral("--restore 只恢复这部小说（版本中的名称或编号）。"),
                             QStringLiteral("NAME-OR-ID")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("显示这些选项。")};
};

QString Describe(const FileResult& result)
{
    if (result.path.isEmpty())
        return result.message;
    return result.message.isEmpty() ? result.path
                                    : result.path + QStringLiteral(": ") + result.message;
}

int Fail(QTextStream& err, const QString& text)
{
    err << QStringLiteral("scribora: ") << text << Qt::endl;
    return kFailed;
}

FileResult LoadIndex(CNovelIndex& index)
{
    return index.LoadNovelIndex();
}

// The ids of the novels named wanted: the one with that id, else all with that name.
QStringList NovelIdsFor(const CNovelIndex& index, const QString& wanted)
{
    QStringList ids;
    if (index.RowOf(wanted) >= 0) {
        ids << wanted;
    } else {
        for (int row = 0; row < index.Count(); ++row) {
            if (index.Record(row).NameView() == wanted)
                ids << index.Record(row).Id();
        }
    }
    return ids;
}

int Import(const QCommandLineParser& parser, const Options& options, const QString& programFolder,
           QTextStream& out, QTextStream& err)
{
    const QString path = parser.value(options.import);
    QByteArray bytes;
    const FileResult read = ReadWholeFile(path, bytes);
    if (!read || read.missing)
        return Fail(err,
                    QStringLiteral("无法读取 %1: %2")
                        .arg(path, read.missing ? QStringLiteral("文件不存在") : read.message));
    TxtImport::Encoding encoding = TxtImport::DetectEncoding(bytes);
    if (parser.isSet(options.encoding) &&
        !TxtImport::ParseEncoding(parser.value(options.encoding), bytes, encoding)) {
        err << QStringLiteral("scribora: 不认识的编码 %1").arg(parser.value(options.encoding))
            << Qt::endl;
        return kUsage;
    }
    QString text;
    TxtImport::DecodeErrors errors;
    if (!TxtImport::Decode(bytes, encoding, text, &errors))
        return Fail(
            err,
            QStringLiteral("%1 不是有效的 %2 文本").arg(path, TxtImport::EncodingName(encoding)));
    if (errors.bytes > 0)
        err << QStringLiteral("scribora: ") << path << QStringLiteral(": ")
            << TxtImport::DescribeErrors(errors, encoding) << Qt::endl;
    CNovelStore store(programFolder);
    CNovelIndex index(programFolder + QStringLiteral("xsdata/xs.ini"));
    if (const FileResult loaded = LoadIndex(index); !loaded)
        return Fail(err, QStringLiteral("无法读取小说列表 ") + Describe(loaded));
    // Ctrl+C or a termination request stops the import between chapters, leaving nothing.
    TxtImport::Result added;
    err.flush();
    TerminalProgress::Run(QStringLiteral("导入"), [&](CWorkProgress& progress) {
        added = TxtImport::AddNovel(store, index, TxtImport::NovelNameFor(path, text),
                                    TxtImport::SplitChapters(text), QDateTime::currentDateTime(),
                                    &progress);
    });
    if (!added.file)
        return Fail(err, QStringLiteral("导入失败，小说库未改动：") + Describe(added.file));
    out << added.name << u'\t' << added.id << u'\t' << added.chapters << Qt::endl;
    return kDone;
}

int Export(const QCommandLineParser& parser, const Options& options, const QString& programFolder,
           QTextStream& out, QTextStream& err)
{
    const QStringList targets = parser.positionalArguments();
    if (targets.size() != 1) {
        err << QStringLiteral("scribora: --export 需要一个输出文件 OUT") << Qt::endl;
        return kUsage;
    }
    const QString formatName = parser.value(options.format).trimmed().toLower();
    if (parser.isSet(options.format) && formatName != QLatin1String("txt") &&
        formatName != QLatin1String("epub")) {
        err << QStringLiteral("scribora: 不认识的格式 %1（txt 或 epub）")
                   .arg(parser.value(options.format))
            << Qt::endl;
        return kUsage;
    }
    const bool epub = formatName == QLatin1String("epub");
    if (epub && (parser.isSet(options.encoding) || parser.isSet(options.eol))) {
        err << QStringLiteral("scribora: --encoding 和 --eol 只用于 TXT，不能与 --format epub 同用")
            << Qt::endl;
        return kUsage;
    }
    if (!epub && (parser.isSet(options.author) || parser.isSet(options.cover))) {
        err << QStringLiteral("scribora: --author 和 --cover 只用于 --format epub") << Qt::endl;
        return kUsage;
    }
    TxtExport::Range range;
    TxtExport::Options format;
    if ((parser.isSet(options.chapters) &&
         !TxtExport::ParseRange(parser.value(options.chapters), range)) ||
        (parser.isSet(options.encoding) &&
         !TxtExport::ParseEncoding(parser.value(options.encoding), format.encoding)) ||
        (parser.isSet(options.eol) &&
         !TxtExport::ParseLineEnd(parser.value(options.eol), format.lineEnd))) {
        err << QStringLiteral("scribora: --chapters、--encoding 或 --eol 的值无效") << Qt::endl;
        return kUsage;
    }
    CNovelIndex index(programFolder + QStringLiteral("xsdata/xs.ini"));
    if (const FileResult loaded = LoadIndex(index); !loaded)
        return Fail(err, QStringLiteral("无法读取小说列表 ") + Describe(loaded));
    const QString wanted = parser.value(options.exportNovel);
    const QStringList ids = NovelIdsFor(index, wanted);
    if (ids.isEmpty())
        return Fail(err, QStringLiteral("小说库里没有名称或编号为 %1 的小说").arg(wanted));
    if (ids.size() > 1)
        return Fail(err, QStringLiteral("有 %1 部小说名为 %2，请用编号指定：%3")
                             .arg(ids.size())
                             .arg(wanted, ids.join(QStringLiteral(", "))));
    const QString target = targets.first();
    ExportTarget::Kind kind = ExportTarget::Kind::NewFile;
    if (const FileResult usable = ExportTarget::Check(programFolder, target, kind); !usable)
        return Fail(err, QStringLiteral("无法导出到 %1: %2").arg(target, usable.message));
    CNovelStore store(programFolder);
    QByteArray bytes;
    FileResult made;
    err.flush();
    const EpubExport::Options book{parser.isSet(options.author)
                                       ? parser.value(options.author)
                                       : EpubSettings::Read(programFolder).author,
                                   parser.value(options.cover),
                                   {}};
    TerminalProgress::Run(QStringLiteral("导出"), [&](CWorkProgress& progress) {
        made =
            epub ? EpubExport::ExportNovel(store, ids.first(), range, book, bytes, {}, &progress)
                 : TxtExport::ExportNovel(store, ids.first(), range, format, bytes, {}, &progress);
    });
    if (!made)
        return Fail(err, QStringLiteral("导出失败：") + Describe(made));
    // The text itself goes to standard output after whatever this stream still holds.
    out.flush();
    if (const FileResult written = ExportTarget::Write(target, kind, bytes); !written)
        return Fail(err, QStringLiteral("无法写入 %1: %2").arg(target, written.message));
    // The name's own bytes, which need not be UTF-8.
    if (kind != ExportTarget::Kind::Stream && out.device())
        out.device()->write(EncodeFileName(AbsoluteFileName(target)) + '\n');
    return kDone;
}

// A field of a finding on its line: a TAB or line end inside it would split the line.
QString Field(QString text)
{
    return text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
}

int Check(const QCommandLineParser& parser, const Options& options, const QString& programFolder,
          QTextStream& out, QTextStream& err)
{
    const auto usage = [&err](const QString& text) {
        err << QStringLiteral("scribora: ") << text << Qt::endl;
        return int(kUsage);
    };
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("--check 不接受其他参数"));
    TxtExport::Range range;
    if (parser.isSet(options.chapters) &&
        !TxtExport::ParseRange(parser.value(options.chapters), range))
        return usage(QStringLiteral("--chapters 的值无效：") + parser.value(options.chapters));
    CNovelIndex index(programFolder + QStringLiteral("xsdata/xs.ini"));
    if (const FileResult loaded = LoadIndex(index); !loaded)
        return Fail(err, QStringLiteral("无法读取小说列表 ") + Describe(loaded));
    const QString wanted = parser.value(options.check);
    const QStringList ids = NovelIdsFor(index, wanted);
    if (ids.isEmpty())
        return usage(QStringLiteral("小说库里没有名称或编号为 %1 的小说").arg(wanted));
    if (ids.size() > 1)
        return usage(QStringLiteral("有 %1 部小说名为 %2，请用编号指定：%3")
                         .arg(ids.size())
                         .arg(wanted, ids.join(QStringLiteral(", "))));
    CNovelStore store(programFolder);
    QStringList items;
    if (const FileResult read = store.ReadChapterList(ids.first(), items); !read)
        return Fail(err, QStringLiteral("无法读取章节列表 ") + Describe(read));
    if (parser.isSet(options.chapters) && range.first > items.size())
        return usage(QStringLiteral("--chapters %1 超出了小说的 %2 章")
                         .arg(parser.value(options.chapters))
                         .arg(items.size()));
    QList<FileResult> failures;
    const CheckLists::Lists lists = CheckLists::Load(programFolder, &failures);
    if (!failures.isEmpty())
        return Fail(err, QStringLiteral("无法读取词表 ") + Describe(failures.first()));
    const CPublishCheck check(PublishCheckOptions(), lists);
    QList<CheckFinding> found;
    bool stopped = false;
    err.flush();
    TerminalProgress::Run(QStringLiteral("检查"), [&](CWorkProgress& progress) {
        found = check.CheckNovel(store, ids.first(), {}, {range.first, range.last, false},
                                 &failures, &progress);
        stopped = progress.Cancelled();
    });
    if (stopped)
        return Fail(err, QStringLiteral("检查已中断"));
    for (const CheckFinding& finding : found)
        out << finding.chapterNumber << u'\t' << Field(finding.chapterName) << u'\t' << finding.line
            << u'\t' << CPublishCheck::CategoryName(finding.category) << u'\t'
            << Field(finding.text) << u'\t' << Field(finding.suggestion) << u'\n';
    out.flush();
    if (!failures.isEmpty()) {
        for (const FileResult& failure : failures)
            err << QStringLiteral("scribora: 无法读取 ") << Describe(failure) << Qt::endl;
        return kFailed;
    }
    return found.isEmpty() ? kDone : kFound;
}

} // namespace

namespace CommandLine
{

bool Wanted(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        // What follows is the web engine's own.
        if (argument == QLatin1String("--webEngineArgs"))
            return false;
        QString name = argument;
        if (name.startsWith(QStringLiteral("--")))
            name = name.mid(2);
        else if (name.startsWith(u'-'))
            name = name.mid(1);
        else
            continue;
        name = name.section(u'=', 0, 0);
        // "-" alone is a file (standard output); Qt's own options are for the window.
        if (name.isEmpty() || kQtOptionNames.contains(name))
            continue;
        // A mistyped option is the command line's to refuse, before any window opens.
        return true;
    }
    return false;
}

int Run(const QStringList& arguments, const QString& programFolder, QTextStream& out,
        QTextStream& err)
{
    const Options options;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Scribora：不开窗口导入 TXT 小说，把小说导出为 TXT 或 EPUB，做发布前检查，"
        "或备份到 WebDAV 服务器和从那里恢复。有 Scribora 窗口打开这个小说库时拒绝运行。"));
    parser.addOptions({options.import, options.exportNovel, options.check, options.chapters,
                       options.format, options.author, options.cover, options.encoding, options.eol,
                       options.backup, options.backups, options.restore, options.novel,
                       options.help});
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("--export 写入的文件。"));
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            err << QStringLiteral("scribora: 没有选项 %1%2（--help 列出选项）")
                       .arg(unknown.first().size() == 1 ? QStringLiteral("-")
                                                        : QStringLiteral("--"),
                            unknown.first())
                << Qt::endl;
        else
            err << QStringLiteral("scribora: ") << parser.errorText() << Qt::endl;
        return kUsage;
    }
    if (parser.isSet(options.help)) {
        // Qt's placeholder for the options, as its translation spells it.
        out << parser.helpText().replace(
            QCoreApplication::translate("QCommandLineParser", "[options]"),
            QStringLiteral("--import FILE [--encoding E] | --check NAME-OR-ID [--chapters A-B] | "
                           "--export NAME-OR-ID [--chapters A-B] [--format txt|epub] "
                           "[--author NAME] [--cover FILE] [--encoding utf-8|gb18030] "
                           "[--eol crlf|lf] | --backup | --backups | "
                           "--restore [VERSION] [--novel NAME-OR-ID]"));
        out.flush();
        return kDone;
    }
    const bool importing = parser.isSet(options.import);
    const bool exporting = parser.isSet(options.exportNovel);
    const bool checking = parser.isSet(options.check);
    const bool backingUp = parser.isSet(options.backup);
    const bool listing = parser.isSet(options.backups);
    const bool restoring = parser.isSet(options.restore);
    if (int(importing) + int(exporting) + int(checking) + int(backingUp) + int(listing) +
            int(restoring) !=
        1) {
        err << QStringLiteral("scribora: 请给出 --import、--export、--check、--backup、--backups "
                              "或 --restore 之一（--help 列出选项）")
            << Qt::endl;
        return kUsage;
    }
    if ((importing || backingUp || listing) && !parser.positionalArguments().isEmpty()) {
        err << QStringLiteral("scribora: %1 不接受其他参数")
                   .arg(importing   ? QStringLiteral("--import")
                        : backingUp ? QStringLiteral("--backup")
                                    : QStringLiteral("--backups"))
            << Qt::endl;
        return kUsage;
    }
    if (parser.isSet(options.novel) && !restoring) {
        err << QStringLiteral("scribora: --novel 只用于 --restore") << Qt::endl;
        return kUsage;
    }
    if (restoring && parser.positionalArguments().size() > 1) {
        err << QStringLiteral("scribora: --restore 只接受一个版本名") << Qt::endl;
        return kUsage;
    }
    QString lockError;
    qint64 holder = 0;
    const auto lock = LibraryLock::Take(programFolder, &holder, &lockError);
    if (!lock) {
        return Fail(err, lockError +
                             (holder > 0 ? QStringLiteral("（进程 %1）").arg(holder) : QString()) +
                             QStringLiteral("请先关闭 Scribora 窗口再运行。"));
    }
    // Folders that an import cut short by a kill left behind.
    {
        CNovelStore store(programFolder);
        CNovelIndex index(programFolder + QStringLiteral("xsdata/xs.ini"));
        if (LoadIndex(index))
            TxtImport::RemoveUnfinishedImports(store, index);
    }
    if (checking)
        return Check(parser, options, programFolder, out, err);
    if (backingUp)
        return CloudCommands::Backup(programFolder, out, err);
    if (listing)
        return CloudCommands::ListBackups(programFolder, out, err);
    if (restoring)
        return CloudCommands::Restore(programFolder, parser.positionalArguments().value(0),
                                      parser.value(options.novel), out, err);
    return importing ? Import(parser, options, programFolder, out, err)
                     : Export(parser, options, programFolder, out, err);
}

} // namespace CommandLine
