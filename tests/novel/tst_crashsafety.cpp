#include "base/AtomicFile.h"
#include "base/TextCodec.h"
#include "novel/ChapterItem.h"
#include "novel/NovelIndex.h"
#include "saveloop/SaveLoopContent.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <signal.h>

using namespace SaveLoopContent;

// A program saving a novel of 500 chapters over and over is killed at random moments; after
// every kill each file holds one whole generation, never older than the one it held before,
// the index and chapter list parse, and nothing half-written stays once the leftovers of cut
// writes are cleared as the program does when it starts and opens the novel.
class TestCrashSafety : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileSaving();

private:
    void MakeNovel();
    void CheckFiles();
    // The generation a file holds, checked against the whole content of that generation.
    void Expect(const QString& path, int gen, const QByteArray& bytes);

    QTemporaryDir m_dir;
    QString m_home;
    QString m_folder;
    QHash<QString, int> m_seen;
    int m_highest = 0;
};

void TestCrashSafety::MakeNovel()
{
    m_home = m_dir.path() + u'/';
    m_folder = m_home + QStringLiteral("xsdata/") + NovelId() + u'/';
    QVERIFY(QDir().mkpath(m_home + QStringLiteral("data")));
    CNovelStore store(m_home);
    std::array<QString, kNotebookCount> notebooks;
    for (int i = 0; i < kNotebookCount; ++i)
        notebooks[static_cast<size_t>(i)] = NotebookText(i, 0);
    QVERIFY(
        store.CreateNovelFiles(NovelId(), {QStringLiteral("都市言情"), NovelName(0)}, notebooks));
    QStringList items;
    for (int k = 0; k < kChapters; ++k) {
        items.append(ChapterItem::Make(ChapterName(k, 0), ChapterId(k)));
        QVERIFY(
            store.WriteChapterFile(NovelId(), ChapterId(k), ChapterName(k, 0), ChapterText(k, 0)));
    }
    QVERIFY(store.WriteChapterList(NovelId(), items));
    CNovelIndex index(m_home + QStringLiteral("xsdata/xs.ini"));
    QVERIFY(index.LoadNovelIndex());
    QVERIFY(index.AddNovelRow(NovelName(0), NovelId()));
    QVERIFY(EditorSettings::WriteAutoSaveMinutes(m_home, AutoSaveMinutes(0)));
    QVERIFY(EditorSettings::SaveEditorFont(m_home, Font(0)));
}

void TestCrashSafety::Expect(const QString& path, int gen, const QByteArray& bytes)
{
    QVERIFY2(gen >= m_seen.value(path, 0), qPrintable(QStringLiteral("%1 went back from %2 to %3")
                                                          .arg(path)
                                                          .arg(m_seen.value(path))
                                                          .arg(gen)));
    m_seen[path] = gen;
    m_highest = qMax(m_highest, gen);
    QVERIFY2(TestFiles::Bytes(path) == bytes, qPrintable(path + QStringLiteral(" is not whole")));
}

void TestCrashSafety::CheckFiles()
{
    static const QRegularExpression kGen(QStringLiteral("第(\\d+)代"));
    const auto genOf = [](const QString& text) {
        const QRegularExpressionMatch m = kGen.match(text);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    CNovelStore store(m_home);

    NovelInfo info;
    QVERIFY(store.ReadNovelInfo(NovelId(), info));
    const int infoGen = genOf(info.name);
    QVERIFY(infoGen >= 0);
    Expect(m_folder + QStringLiteral("info.ini"), infoGen,
           TextCodec::Encode(QStringLiteral("都市言情\t") + NovelName(infoGen)));

    QStringList items;
    QVERIFY(store.ReadChapterList(NovelId(), items));
    QCOMPARE(items.size(), kChapters);
    const int listGen = genOf(items.first());
    QStringList expected;
    for (int k = 0; k < kChapters; ++k)
        expected.append(ChapterItem::Make(ChapterName(k, listGen), ChapterId(k)));
    Expect(m_folder + QStringLiteral("sectionlist.ini"), listGen,
           TextCodec::Encode(expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));

    for (int k = 0; k < kChapters; ++k) {
        const QString path =
            m_folder + QStringLiteral("sec_") + ChapterId(k) + QStringLiteral(".ini");
        const QByteArray bytes = TestFiles::Bytes(path);
        const int gen = genOf(TextCodec::Decode(bytes.left(bytes.indexOf('\r'))));
        QVERIFY2(gen >= 0, qPrintable(path));
        Expect(path, gen,
               TextCodec::Encode(ChapterName(k, gen) + QStringLiteral("\r\n") +
                                 TextCodec::ToCrLf(ChapterText(k, gen))));
    }
    for (int i = 0; i < kNotebookCount; ++i) {
        QString text;
        QVERIFY(store.ReadNotebook(NovelId(), static_cast<Notebook>(i), text));
        const int gen = genOf(text);
        Expect(m_folder + CNovelStore::NotebookFileName(static_cast<Notebook>(i)), gen,
               TextCodec::Encode(TextCodec::ToCrLf(NotebookText(i, gen))));
    }

    CNovelIndex index(m_home + QStringLiteral("xsdata/xs.ini"));
    QVERIFY(index.LoadNovelIndex());
    QCOMPARE(index.Count(), 1);
    QCOMPARE(index.Record(0).Id(), NovelId());
    QVERIFY(genOf(index.Record(0).Name()) >= 0);

    // The settings hold whole values of some generation.
    const QByteArray autosave = TestFiles::Bytes(m_home + QStringLiteral("data/autosave.ini"));
    bool number = false;
    const int minutes = autosave.mid(6).toInt(&number);
    QVERIFY2(autosave.startsWith("[TM]\r\n") && number && minutes >= 0 && minutes < 60,
             autosave.constData());
    const QByteArray font = TestFiles::Bytes(m_home + QStringLiteral("data/xsfont.ini"));
    QCOMPARE(font.size(), LogFont::kSize);
    const LogFont read = LogFont::FromBytes(font);
    // Height and weight come from the same generation.
    QCOMPARE((read.weight - 400) % 50, -read.height - 10);
    QCOMPARE(read.FaceName(), QStringLiteral("宋体"));
}

void TestCrashSafety::killedWhileSaving()
{
    QVERIFY(m_dir.isValid());
    MakeNovel();
    QRandomGenerator random(20141216);
    for (int round = 0; round < 200; ++round) {
        QProcess loop;
        loop.start(QStringLiteral(SCRIBORA_SAVE_LOOP), {m_home});
        QVERIFY(loop.waitForStarted(20000));
        QVERIFY2(loop.waitForReadyRead(30000), qPrintable(loop.readAllStandardError()));
        // The moment of the kill is the point of the test: anywhere in the first rounds of saving.
        QThread::msleep(random.bounded(1, 400));
        QCOMPARE(::kill(static_cast<pid_t>(loop.processId()), SIGKILL), 0);
        QVERIFY(loop.waitForFinished(20000));
        QCOMPARE(loop.exitStatus(), QProcess::CrashExit);
        CheckFiles();
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("after kill %1").arg(round + 1)));
    }
    // The loop got far enough for the kills to land inside saves.
    QVERIFY2(m_highest >= 2, qPrintable(QString::number(m_highest)));

    for (const QString& folder :
         {m_home + QStringLiteral("data/"), m_home + QStringLiteral("xsdata/"), m_folder})
        RemoveUnfinishedWrites(folder);
    QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    QCOMPARE(names.size(), kChapters + kNotebookCount + 2);
    QCOMPARE(QDir(m_home + QStringLiteral("data")).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("autosave.ini"), QStringLiteral("xsfont.ini")}));
    QCOMPARE(QDir(m_home + QStringLiteral("xsdata")).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("xs.ini")});
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
