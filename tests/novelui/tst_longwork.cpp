// Long work on a novel of 3,000 chapters (30 MB), driven in the pages as the writer drives it:
// import, export, backup, search and the novel's 字数 when it opens. While each runs the window
// goes on handling events, its progress shows where it was started, and its cancel leaves the
// files as they were.
#include "EditPageControls.h"
#include "base/BackgroundWork.h"
#include "controls/ActionListCtrl.h"
#include "controls/WorkProgressBar.h"
#include "novel/ChapterItem.h"
#include "novel/NovelIndex.h"
#include "novel/NovelStore.h"
#include "novel/WordCount.h"
#include "novelui/ExportDlg.h"
#include "novelui/ImportDlg.h"
#include "novelui/NovelEditPage.h"
#include "novelui/NovelListPage.h"
#include "novelui/SearchReplaceDlg.h"
#include "support/LibraryInputs.h"
#include "support/MessageBoxAnswerer.h"
#include "support/RecordingPageHost.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace EditPageControls;

namespace
{

constexpr int kChapters = 3000;
constexpr qsizetype kChapterBytes = 10 * 1024;
const QString kNovelId = QStringLiteral("2015-6-1-8-0-0-4242");

// The window answers: an event posted while the work runs is handled within 100 ms, with the
// work still running. A few tries, so that one busy moment of a shared machine decides nothing.
bool AnswersWhileRunning(const CBackgroundWork* work)
{
    for (int i = 0; i < 5 && work->IsRunning(); ++i) {
        QElapsedTimer posted;
        posted.start();
        qint64 answeredMs = -1;
        bool running = false;
        QTimer::singleShot(0, work, [&] {
            answeredMs = posted.elapsed();
            running = work->IsRunning();
        });
        if (!QTest::qWaitFor([&] { return answeredMs >= 0; }, 5000))
            return false;
        if (running && answeredMs <= 100)
            return true;
    }
    return false;
}

// Every file under the folder with a digest of its bytes.
QMap<QString, QByteArray> Files(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files.insert(path, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5));
    }
    return files;
}

class Host : public RecordingPageHost
{
public:
    explicit Host(const QString& programFolder)
        : list(new CNovelListPage(programFolder, this, &window))
    {
        window.resize(900, 600);
        list->InitNovelList();
        listPanel = list;
        window.show();
    }
    CNovelListPage* list;
};

} // namespace

class TestLongWork : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void importAnswersAndCancels();
    void exportAnswersAndCancels_data();
    void exportAnswersAndCancels();
    void backupAnswersAndCancels();
    void searchAnswersAndStops();
    void openingNeverWaitsForTheCount();

private:
    QTemporaryDir m_dir;
    QString m_folder;
    QString m_text;
    std::unique_ptr<Host> m_host;
    QMap<QString, QByteArray> m_files;
};

void TestLongWork::initTestCase()
{
    m_folder = m_dir.path() + u'/';
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("data")));
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("xsdata")));
    m_text = LibraryInputs::ChapterText(kChapterBytes);
    QVERIFY(LibraryInputs::WriteNovel(m_folder, kNovelId, QStringLiteral("长篇"), kChapters, m_text,
                                      m_text));
    const QString row =
        QStringLiteral("长篇\t%1\t2015-06-01 08:00:00\t2015-06-01 08:00:00\t").arg(kNovelId);
    QFile index(m_folder + QStringLiteral("xsdata/xs.ini"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write(LibraryInputs::FileBytes({row}));
    index.close();
    m_files = Files(m_folder + QStringLiteral("xsdata"));
}

void TestLongWork::init()
{
    m_host = std::make_unique<Host>(m_folder);
}

void TestLongWork::cleanup()
{
    m_host.reset();
    // Whatever a test did, the library is as it was for the next.
    QCOMPARE(Files(m_folder + QStringLiteral("xsdata")), m_files);
}

void TestLongWork::importAnswersAndCancels()
{
    QString txt;
    for (int i = 1; i <= kChapters; ++i)
        txt += QStringLiteral("第%1章 新篇\n").arg(i) + m_text.left(1000) + u'\n';
    CImportDlg dialog(m_folder, m_host->list->Index(), QStringLiteral("/x/新篇.txt"), txt.toUtf8(),
                      &m_host->window);
    dialog.show();
    QVERIFY(AnswersWhileRunning(dialog.Work()) || !dialog.Working());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.Working(), 30000);
    QCOMPARE(dialog.Preview()->count(), kChapters);

    QSignalSpy done(&dialog, &CImportDlg::importDone);
    QVERIFY(dialog.Import());
    QVERIFY(AnswersWhileRunning(dialog.Work()));
    // Its progress shows in the dialog once it has run for a while.
    auto* bar = dialog.findChild<CWorkProgressBar*>();
    QVERIFY(bar);
    QTRY_VERIFY(bar->isVisible());
    dialog.reject(); // 取消
    QVERIFY(done.wait(30000));
    QCOMPARE(done.at(0).at(0).toBool(), false);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.Summary()->text(), QStringLiteral("导入已取消，小说库未改动。"));
    QCOMPARE(m_host->list->Index().Count(), 1);
}

void TestLongWork::exportAnswersAndCancels_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("txt") << QStringLiteral("TXT");
    QTest::newRow("epub") << QStringLiteral("EPUB");
}

void TestLongWork::exportAnswersAndCancels()
{
    QFETCH(QString, format);
    const QString out = m_dir.path() + QStringLiteral("/out.") + format.toLower();
    CExportDlg dialog(m_folder, kNovelId, {}, &m_host->window);
    dialog.FormatList()->setCurrentText(format);
    dialog.FileBox()->setText(out);
    dialog.show();
    QSignalSpy done(&dialog, &CExportDlg::exportDone);
    QVERIFY(dialog.Export());
    QVERIFY(AnswersWhileRunning(dialog.Work()));
    dialog.reject(); // 取消
    QVERIFY(done.wait(30000));
    QCOMPARE(done.at(0).at(0).toBool(), false);
    QVERIFY(!QFile::exists(out));

    // Left alone, it writes the whole novel.
    QVERIFY(dialog.Export());
    QVERIFY(done.wait(30000));
    QCOMPARE(done.at(1).at(0).toBool(), true);
    if (format == QStringLiteral("EPUB")) {
        QFile book(out);
        QVERIFY(book.open(QIODevice::ReadOnly));
        QCOMPARE(book.read(58).mid(30), QByteArray("mimetypeapplication/epub+zip"));
        // Compressed, but every chapter is in it.
        QVERIFY(book.size() > kChapters * 1024);
    } else {
        QVERIFY(QFileInfo(out).size() > kChapters * kChapterBytes / 2);
    }
    QFile::remove(out);
}

void TestLongWork::backupAnswersAndCancels()
{
    CNovelListPage* page = m_host->list;
    page->List()->selectRow(0);
    MessageBoxAnswerer boxes;
    page->BackupNovel();
    QVERIFY(AnswersWhileRunning(page->BackupWork()));
    // A box with its progress and 取消 comes up while the copy runs.
    QProgressDialog* box = nullptr;
    QTRY_VERIFY((box = m_host->window.findChild<QProgressDialog*>()) && box->isVisible());
    QVERIFY(!page->isEnabled());
    box->findChild<QPushButton*>()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!page->BackupWork()->IsRunning(), 30000);
    QVERIFY(!box->isVisible());
    QVERIFY(page->isEnabled());
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(page->Index().Count(), 1);
}

void TestLongWork::searchAnswersAndStops()
{
    auto* page = new CNovelEditPage(m_folder, m_host.get(), nullptr, &m_host->window);
    page->HandleCommand(QStringLiteral("edit\t") + kNovelId + QStringLiteral("\t\t"));
    CSearchReplaceDlg* dialog = page->ShowSearchDialog();
    QVERIFY(dialog);
    QSignalSpy done(dialog, &CSearchReplaceDlg::searchDone);
    // A pattern in every paragraph: thousands of matches.
    Control<QLineEdit>(dialog, "find")->setText(m_text.mid(2, 2));
    QVERIFY(dialog->FindAll());
    QVERIFY(AnswersWhileRunning(dialog->Work()));
    auto* find = Control<QPushButton>(dialog, "findAll");
    QCOMPARE(find->text(), QStringLiteral("停止查找"));
    find->click();
    QVERIFY(done.wait(30000));
    QVERIFY2(Control<QLabel>(dialog, "status")->text().startsWith(QStringLiteral("查找已停止")),
             qPrintable(Control<QLabel>(dialog, "status")->text()));
    QCOMPARE(find->text(), QStringLiteral("查找全部"));
    delete page;
}

void TestLongWork::openingNeverWaitsForTheCount()
{
    auto* page = new CNovelEditPage(m_folder, m_host.get(), nullptr, &m_host->window);
    QElapsedTimer opening;
    opening.start();
    page->HandleCommand(QStringLiteral("edit\t") + kNovelId + QStringLiteral("\t\t"));
    CWordCountField* field = WordCountField(page);
    // The page is usable while the other chapters are counted.
    QVERIFY(field->CountingNovel());
    QVERIFY(field->text().contains(QStringLiteral("全书字数统计中…")));
    QCOMPARE(ChapterText(page)->toPlainText(), m_text);
    // The count starts once the chapter has been painted.
    QTRY_VERIFY(field->NovelWork()->IsRunning());
    QVERIFY(AnswersWhileRunning(field->NovelWork()));

    const qsizetype each = WordCount::Count(m_text, WordCount::Rule::NonBlank);
    QTRY_COMPARE_WITH_TIMEOUT(field->NovelCount(), each * kChapters, 30000);
    QVERIFY(field->text().contains(QStringLiteral("全书 ")));
    // It stays current as the writer types.
    ChapterText(page)->moveCursor(QTextCursor::End);
    QTest::keyClicks(ChapterText(page), QStringLiteral("abc"));
    field->UpdateNow();
    QCOMPARE(field->NovelCount(), each * kChapters + 3);
    ChapterText(page)->document()->undo();
    ChapterText(page)->document()->undo();
    ChapterText(page)->document()->undo();
    // Closing the page during a count stops it.
    delete page;
}

QTEST_MAIN(TestLongWork)
#include "tst_longwork.moc"
