#include "novelui/NovelEditPage.h"

#include "base/FieldArray.h"
#include "controls/SkinButton.h"
#include "novel/ChapterHistory.h"
#include "novel/GoalTracker.h"
#include "novel/JournalKeeper.h"
#include "novel/NovelIds.h"
#include "novel/NovelNames.h"
#include "novel/ReadingMode.h"
#include "novel/SessionRecorder.h"
#include "novel/WritingAid.h"
#include "novelui/AutoSaveDlg.h"
#include "novelui/ChapterEditor.h"
#include "novelui/ChapterHistoryActions.h"
#include "novelui/ChapterListBox.h"
#include "novelui/ChapterSplitActions.h"
#include "novelui/ChapterStatusLine.h"
#include "novelui/CloudBackup.h"
#include "novelui/EditPageTools.h"
#include "novelui/EditorFont.h"
#include "novelui/NameValidator.h"
#include "novelui/NotesWindows.h"
#include "novelui/PageDecor.h"
#include "novelui/PageHost.h"
#include "novelui/PublishCheckDlg.h"
#include "novelui/PunctuationTyping.h"
#include "novelui/ReadingView.h"
#include "novelui/RoomTargetDlg.h"
#include "novelui/SearchReplaceDlg.h"
#include "novelui/TextEdits.h"
#include "novelui/WordCountField.h"
#include "novelui/WritingRoom.h"
#include "online/ServerConfig.h"
#include "online/ServerEndpoints.h"
#include "platform/HeapTrim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QShortcut>
#include <limits>

namespace
{

struct ButtonSpec {
    int id;
    const char16_t* text;
    const char* name;
};

// In layout order: the notebook row, then the chapter row.
constexpr ButtonSpec kTopRow[] = {
    {1053, u"故事概述", "storyButton"},     {1054, u"人物资料", "roleButton"},
    {1055, u"地点资料", "addressButton"},   {1056, u"功法资料", "gfButton"},
    {1058, u"时间资料", "timeButton"},      {1057, u"其它资料", "elseButton"},
    {1067, u"Baidu资料", "webSearchButton"}};
constexpr ButtonSpec kChapterRow[] = {
    {1069, u"上移章节", "moveUpButton"},        {1070, u"下移章节", "moveDownButton"},
    {1063, u"删除章节", "deleteChapterButton"}, {1059, u"增加章节", "addChapterButton"},
    {1065, u"保存修改", "saveButton"},          {1066, u"字体设置", "fontButton"}};

constexpr int kNewNovelType = 3;

} // namespace

CNovelEditPage::CNovelEditPage(const QString& programFolder, IPageHost* host, CNotesWindows* notes,
                               QWidget* parent)
    : QWidget(parent), m_programFolder(programFolder), m_host(host), m_notes(notes),
      m_store(programFolder), m_autoSaveBox(new QCheckBox(QStringLiteral("自动保存修改"), this)),
      m_typeLabel(PageDecor::MakeStaticText(QStringLiteral("小说类型:"), this)),
      m_typeList(new QComboBox(this)),
      m_nameLabel(PageDecor::MakeStaticText(QStringLiteral("小说名称:"), this)),
      m_nameBox(new QLineEdit(this)), m_chapterList(new CChapterListBox(this)),
      m_chapterLabel(PageDecor::MakeStaticText(QStringLiteral("章节名称:"), this)),
      m_chapterName(new QLineEdit(this)), m_chapterText(new QPlainTextEdit(this)),
      m_status(new CChapterStatusLine(m_chapterText, this))
{
    PageDecor::ApplyDialogLook(this);
    m_autoSaveBox->setObjectName(QStringLiteral("autoSave"));
    m_typeList->setObjectName(QStringLiteral("typeList"));
    m_nameBox->setObjectName(QStringLiteral("novelName"));
    m_chapterList->setObjectName(QStringLiteral("chapterList"));
    m_chapterName->setObjectName(QStringLiteral("chapterName"));
    m_chapterText->setObjectName(QStringLiteral("chapterText"));
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_store.SetHistory(std::make_shared<CChapterHistory>(programFolder));
    m_typeList->addItems(TypeNames());
    m_typeList->setCurrentIndex(-1);
    m_nameBox->setValidator(new CNameValidator(m_nameBox));
    m_chapterName->setValidator(new CNameValidator(m_chapterName));
    m_chapterText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_chapterText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    CPunctuationTyping::Attach(m_chapterText, CWritingAid::ForFolder(programFolder));
    CReadingView::Attach(m_chapterText, CReadingMode::ForFolder(programFolder));
    QPalette statusColours = m_status->palette();
    statusColours.setColor(QPalette::WindowText, QColor(48, 96, 144));
    m_status->setPalette(statusColours);
    // Made before the chapter editor, so it counts a chapter being left before it is replaced.
    m_wordCount = new CWordCountField(programFolder, m_store, m_chapterList, m_chapterText,
                                      m_status, CGoalTracker::ForFolder(programFolder), this);
    m_wordCount->setObjectName(QStringLiteral("wordCount"));
    m_wordCount->setPalette(statusColours);
    MakeButtons();

    m_chapters =
        new CChapterEditor(m_store, {m_chapterList, m_chapterName, m_chapterText, m_status}, this);
    connect(m_chapters, &CChapterEditor::edited, this, &CNovelEditPage::Edited);
    connect(m_chapters, &CChapterEditor::textEdited, this, [this] {
        Edited();
        m_status->ScheduleUpdate();
    });
    connect(m_chapters, &CChapterEditor::failed, this, &CNovelEditPage::TellFailure);
    connect(m_chapters, &CChapterEditor::message, this, &CNovelEditPage::Tell);
    m_tools =
        new CEditPageTools(programFolder,
                           {m_chapterList, m_chapterText, m_chapters, [this] { return m_novelId; },
                            [this] { return m_host->DialogParent(); }},
                           this);
    // A deleted chapter's last text stays in its history, from where 历史版本 puts it back.
    auto* history = new CChapterHistoryActions(
        m_store,
        {m_chapterList, m_chapterText, m_chapters, [this] { return m_novelId; },
         [this] { return m_host->DialogParent(); },
         [folder = m_programFolder] { return CGoalTracker::ForFolder(folder)->Settings().rule; }},
        this);
    connect(history, &CChapterHistoryActions::failed, this, &CNovelEditPage::TellFailure);
    connect(Button(1063), &QAbstractButton::clicked, history,
            &CChapterHistoryActions::DeleteChapter);
    auto* split = new CChapterSplitActions(
        m_store, {m_chapterList, m_chapterText, m_chapters, history, [this] { return m_novelId; }},
        this);
    connect(split, &CChapterSplitActions::failed, this, &CNovelEditPage::TellFailure);
    connect(split, &CChapterSplitActions::message, this, &CNovelEditPage::Tell);
    connect(history, &CChapterHistoryActions::menuOpening, split,
            &CChapterSplitActions::AddActions);
    connect(history, &CChapterHistoryActions::menuOpening, m_wordCount,
            &CWordCountField::AddTargetAction);
    connect(m_wordCount, &CWordCountField::failed, this, &CNovelEditPage::TellFailure);

    connect(m_nameBox, &QLineEdit::textChanged, this, &CNovelEditPage::OnNameChanged);
    connect(m_typeList, qOverload<int>(&QComboBox::activated), this, &CNovelEditPage::OnTypeChosen);
    connect(m_autoSaveBox, &QCheckBox::clicked, this, &CNovelEditPage::ShowAutoSaveDialog);
    connect(&m_autoSave, &QTimer::timeout, this, &CNovelEditPage::SaveNovel);
    m_journal = new CJournalKeeper(
        m_programFolder, [this] { return UnsavedEntry(); }, this);
    connect(m_journal, &CJournalKeeper::writeFailed, this,
            [this](const QString& path, const QString& reason) {
                m_status->SetNotice(
                    QStringLiteral("未保存的文字没有记下，崩溃时会丢失，请常保存。"),
                    QStringLiteral("未保存的文字无法写入 %1：%2").arg(path, reason));
            });
    auto* save = new QShortcut(QKeySequence::Save, this);
    save->setContext(Qt::WidgetWithChildrenShortcut);
    connect(save, &QShortcut::activated, this, &CNovelEditPage::SaveNovel);
    m_chapterText->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_chapterText, &QWidget::customContextMenuRequested, this,
            &CNovelEditPage::ShowTextMenu);
    for (const QKeySequence& keys :
         {QKeySequence(QKeySequence::Find), QKeySequence(Qt::CTRL | Qt::Key_H)}) {
        auto* find = new QShortcut(keys, this);
        find->setContext(Qt::WidgetWithChildrenShortcut);
        connect(find, &QShortcut::activated, this, &CNovelEditPage::ShowSearchDialog);
    }
    // On the text box itself, so it goes into the room with it: there it asks to leave.
    auto* room = new QShortcut(QKeySequence(Qt::Key_F11), m_chapterText);
    room->setContext(Qt::WidgetShortcut);
    connect(room, &QShortcut::activated, this, [this] {
        if (m_room)
            m_room->RequestLeave();
        else
            AskWritingRoom();
    });
}

CNovelEditPage::~CNovelEditPage()
{
    // The room holds the page's text box, which goes back before the page's parts go.
    if (m_room) {
        m_room->LeaveNow();
        delete m_room;
    }
    // A page goes only when saved or when the writer chose not to save.
    m_journal->Clear();
}

QStringList CNovelEditPage::TypeNames()
{
    return {QStringLiteral("玄幻魔法"), QStringLiteral("武侠修真"), QStringLiteral("仙侠修真"),
            QStringLiteral("都市言情"), QStringLiteral("历史军事"), QStringLiteral("侦探推理"),
            QStringLiteral("网游动漫"), QStringLiteral("网游竞技"), QStringLiteral("科幻灵异"),
            QStringLiteral("科幻小说"), QStringLiteral("恐怖灵异"), QStringLiteral("散文诗词"),
            QStringLiteral("其它类型")};
}

void CNovelEditPage::MakeButtons()
{
    const auto make = [this](const ButtonSpec& spec) {
        auto* button = new CSkinButton(QString::fromUtf16(spec.text), this);
        button->setObjectName(QLatin1String(spec.name));
        button->setFocusPolicy(Qt::NoFocus);
        m_buttons.append({spec.id, button});
        return button;
    };
    const Notebook kinds[] = {Notebook::Story, Notebook::Role, Notebook::Address,
                              Notebook::Gf,    Notebook::Time, Notebook::Else};
    for (int i = 0; i < 6; ++i) {
        const Notebook kind = kinds[i];
        connect(make(kTopRow[i]), &QAbstractButton::clicked, this,
                [this, kind] { ShowNotebook(kind); });
    }
    connect(make(kTopRow[6]), &QAbstractButton::clicked, this, &CNovelEditPage::OpenSearchPage);
    connect(make(kChapterRow[0]), &QAbstractButton::clicked, this,
            [this] { m_chapters->MoveChapterUp(); });
    connect(make(kChapterRow[1]), &QAbstractButton::clicked, this,
            [this] { m_chapters->MoveChapterDown(); });
    // 删除章节 goes through the chapter history, connected once that is made.
    make(kChapterRow[2]);
    connect(make(kChapterRow[3]), &QAbstractButton::clicked, this,
            [this] { m_chapters->AddChapter(); });
    connect(make(kChapterRow[4]), &QAbstractButton::clicked, this, &CNovelEditPage::SaveNovel);
    connect(make(kChapterRow[5]), &QAbstractButton::clicked, this, &CNovelEditPage::ShowFontDialog);
}

CSkinButton* CNovelEditPage::Button(int id) const
{
    for (const auto& [buttonId, button] : m_buttons) {
        if (buttonId == id)
            return button;
    }
    return nullptr;
}

void CNovelEditPage::HandleCommand(const QString& command)
{
    m_initialised = true;
    // The font and the box's size go on before the text, so a long chapter is laid out once,
    // at the width it is shown at, and its wrapped lines are counted at that width.
    SetFontDescription(EditorSettings::LoadEditorFont(m_programFolder, EditorFont::ScreenDpiY()));
    LayoutControls();
    CFieldArray fields;
    fields.Split(command, u'\t');
    if (fields.Field(0) == QLatin1String("new"))
        NewNovel();
    else if (fields.Field(0) == QLatin1String("edit"))
        OpenNovel(fields.Field(1));
    // Filling the boxes counted as edits; a page just opened has none.
    m_editCount = 0;
    RefreshTitle();
    ArmAutoSave(EditorSettings::ReadAutoSaveMinutes(m_programFolder));
    // A chapter shown has been counted already; counting walks the whole text, so not twice.
    if (m_chapters->CurrentId().isEmpty())
        m_status->UpdateStatusLine();
    m_wordCount->Attach(m_chapters, m_novelId);
    m_wordCount->ScheduleUpdate();
    LayoutControls();
    // Reading and decoding a long chapter leaves megabytes of freed heap that the allocator
    // would otherwise keep for the life of the program.
    HeapTrim::Now();
}

void CNovelEditPage::NewNovel()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString id = NovelIds::MakeNovelId(
        now, [this](const QString& taken) { return m_store.NovelExists(taken); });
    std::array<QString, kNotebookCount> notebooks;
    for (int i = 0; i < kNotebookCount; ++i)
        notebooks[static_cast<size_t>(i)] = NewNovelTexts::Notebook(static_cast<Notebook>(i));
    const NovelInfo info{NewNovelTexts::Type(), NewNovelTexts::Name()};
    if (const FileResult made = m_store.CreateNovelFiles(id, info, notebooks); !made) {
        TellFailure(QStringLiteral("新建小说"), made);
        m_store.DeleteNovelFolder(id);
        return;
    }
    m_novelId = id;
    m_type = info.type;
    m_name = info.name;
    m_chapters->SetNovelId(id);
    if (const FileResult first = m_chapters->AddFirstChapter(now); !first)
        TellFailure(QStringLiteral("新建章节"), first);
    {
        const QSignalBlocker quiet(m_typeList);
        m_typeList->setCurrentIndex(kNewNovelType);
    }
    m_nameBox->setText(m_name);
    if (IListPanel* list = m_host->MainListPanel()) {
        if (const FileResult added = list->AddNovelRow(m_name, m_novelId); !added)
            TellFailure(QStringLiteral("把小说加入小说列表"), added);
    }
}

void CNovelEditPage::OpenNovel(const QString& id)
{
    if (const FileResult usable = m_store.CheckNovel(id); !usable) {
        TellFailure(QStringLiteral("打开小说"), usable);
        return;
    }
    m_novelId = id;
    m_chapters->SetNovelId(id);
    m_store.RemoveUnfinishedWrites(id);
    NovelInfo info;
    if (const FileResult read = m_store.ReadNovelInfo(id, info); !read)
        TellFailure(QStringLiteral("读取小说信息"), read);
    m_type = info.type;
    m_name = info.name;
    m_nameBox->setText(m_name);
    {
        const QSignalBlocker quiet(m_typeList);
        m_typeList->setCurrentIndex(TypeNames().indexOf(m_type));
    }
    m_chapters->LoadChapters();
}

bool CNovelEditPage::SaveNovel()
{
    if (m_novelId.isEmpty())
        return false;
    // An empty name cannot be stored: the previous one stays, in the file and in the box.
    if (NovelNames::Normalized(m_nameBox->text()).isEmpty()) {
        Tell(QStringLiteral("小说名称不能为空，已保留原来的名称。"));
        const QSignalBlocker quiet(m_nameBox);
        m_nameBox->setText(m_name);
    }
    QList<QPair<QString, FileResult>> failures;
    const auto note = [&failures](const QString& what, const FileResult& result) {
        if (!result)
            failures.append({what, result});
    };
    if (!m_name.isEmpty())
        note(QStringLiteral("保存小说信息"), m_store.WriteNovelInfo(m_novelId, {m_type, m_name}));
    note(QStringLiteral("保存章节"), m_chapters->SaveCurrentChapter());
    note(QStringLiteral("保存章节列表"), m_chapters->WriteChapterList());
    if (IListPanel* list = m_host->MainListPanel(); list && !m_name.isEmpty())
        note(QStringLiteral("更新小说列表"), list->UpdateNovelRow(m_novelId, m_name));
    if (!failures.isEmpty()) {
        // The edits stay marked unsaved, so nothing pretends to be on disk that is not.
        RefreshTitle();
        QString text;
        for (const auto& [what, result] : failures)
            text += PageDecor::FailureText(what, result) + QStringLiteral("\n");
        text += QStringLiteral("\n修改仍保留在编辑器中，请检查磁盘后再保存。");
        QMessageBox::warning(m_host->DialogParent(), QStringLiteral("Scribora"), text);
        return false;
    }
    m_editCount = 0;
    RefreshTitle();
    m_journal->Clear();
    CCloudBackup::ForFolder(m_programFolder)->NoteSaved();
    return true;
}

bool CNovelEditPage::CanClosePage(bool ask)
{
    Q_UNUSED(ask);
    if (m_editCount == 0)
        return true;
    const auto answer = QMessageBox::question(
        m_host->DialogParent(), QStringLiteral("Scribora"),
        QStringLiteral("内容有修改,是否保存修改？"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        return SaveNovel();
    return answer == QMessageBox::No;
}

QString CNovelEditPage::PageTitle() const
{
    const QString title = u'[' + m_type + u']' + m_name;
    return m_editCount != 0 ? u'*' + title : title;
}

void CNovelEditPage::Edited()
{
    ++m_editCount;
    RefreshTitle();
    m_journal->Schedule();
}

std::optional<JournalEntry> CNovelEditPage::UnsavedEntry() const
{
    if (m_editCount == 0 || m_novelId.isEmpty())
        return std::nullopt;
    JournalEntry entry;
    entry.novelId = m_novelId;
    entry.type = m_type;
    entry.name = m_name;
    entry.chapterId = m_chapters->CurrentId();
    entry.chapterName = m_chapters->CurrentName();
    if (!entry.chapterId.isEmpty())
        entry.text = m_chapterText->toPlainText();
    return entry;
}

void CNovelEditPage::RestoreUnsaved(const JournalEntry& entry)
{
    if (entry.kind != JournalEntry::Kind::Editor || entry.novelId != m_novelId)
        return;
    if (!entry.name.isEmpty() && entry.name != m_name)
        m_nameBox->setText(entry.name);
    if (const int type = TypeNames().indexOf(entry.type); type >= 0 && entry.type != m_type) {
        m_typeList->setCurrentIndex(type);
        OnTypeChosen(type);
    }
    if (!entry.chapterId.isEmpty() && m_chapters->ShowChapter(entry.chapterId)) {
        if (!entry.chapterName.isEmpty() && entry.chapterName != m_chapters->CurrentName())
            m_chapterName->setText(entry.chapterName);
        TextEdits::ReplaceWhole(m_chapterText, entry.text);
    }
    // The restored edits replace the entry they came from at once.
    m_journal->WriteNow();
}

void CNovelEditPage::RefreshTitle()
{
    // Most edits leave the title as it was; the tab and caption change only when it does.
    const QString title = PageTitle();
    if (title == m_shownTitle)
        return;
    m_shownTitle = title;
    m_host->PanelTitleChanged(this);
}

void CNovelEditPage::OnNameChanged(const QString& text)
{
    const QString name = NovelNames::Normalized(text);
    if (!name.isEmpty())
        m_name = name;
    Edited();
}

void CNovelEditPage::OnTypeChosen(int index)
{
    if (index < 0)
        return;
    m_type = m_typeList->itemText(index).trimmed();
    Edited();
}

void CNovelEditPage::ArmAutoSave(int minutes)
{
    m_autoSave.stop();
    if (minutes > 0) {
        m_autoSaveBox->setText(QStringLiteral("每隔%1分钟自动保存数据").arg(minutes));
        m_autoSaveBox->setChecked(true);
        // A hand-edited file may hold any period: one longer than a timer holds (about 24 days)
        // waits as long as a timer can instead of wrapping round to a few seconds.
        const qint64 interval = qint64(minutes) * m_minuteMs;
        m_autoSave.start(static_cast<int>(qMin<qint64>(interval, std::numeric_limits<int>::max())));
    } else {
        m_autoSaveBox->setText(QStringLiteral("未启动自动保存功能"));
        m_autoSaveBox->setChecked(false);
    }
}

void CNovelEditPage::ShowAutoSaveDialog()
{
    CAutoSaveDlg dialog(m_host->DialogParent());
    dialog.SetMinutes(EditorSettings::ReadAutoSaveMinutes(m_programFolder));
    dialog.exec();
    EditorSettings::WriteAutoSaveMinutes(m_programFolder, dialog.Minutes());
    ArmAutoSave(dialog.Minutes());
}

void CNovelEditPage::SetFontDescription(const LogFont& font)
{
    m_font = font;
    m_chapterText->setFont(EditorFont::ToQFont(font));
}

void CNovelEditPage::ShowFontDialog()
{
    LogFont chosen;
    if (!EditorFont::ChooseFont(m_font, m_host->DialogParent(), chosen))
        return;
    SetFontDescription(chosen);
    EditorSettings::SaveEditorFont(m_programFolder, m_font);
}

void CNovelEditPage::ShowNotebook(Notebook which)
{
    if (m_notes && !m_novelId.isEmpty())
        m_notes->ShowNotebook(m_novelId, which, TextFont());
}

QFont CNovelEditPage::TextFont() const
{
    return m_chapterText->font();
}

QHash<QString, QString> CNovelEditPage::OpenChapterText() const
{
    QHash<QString, QString> open;
    if (const QString current = m_chapters->CurrentId(); !current.isEmpty())
        open.insert(current, m_chapterText->toPlainText());
    return open;
}

void CNovelEditPage::ShowTextMenu(const QPoint& at)
{
    QMenu* menu = m_chapterText->createStandardContextMenu();
    m_tools->AddActions(menu);
    menu->addSeparator();
    menu->addAction(QStringLiteral("查找和替换...\tCtrl+F"), this,
                    &CNovelEditPage::ShowSearchDialog);
    QAction* check =
        menu->addAction(QStringLiteral("发布前检查…"), this, &CNovelEditPage::ShowPublishCheck);
    check->setEnabled(!m_novelId.isEmpty());
    QAction* history =
        menu->addAction(QStringLiteral("历史版本..."), this, &CNovelEditPage::ShowHistoryDialog);
    history->setEnabled(!m_chapters->CurrentId().isEmpty());
    QAction* room =
        menu->addAction(QStringLiteral("进入小黑屋…\tF11"), this, &CNovelEditPage::AskWritingRoom);
    room->setEnabled(!m_room && !m_chapters->CurrentId().isEmpty());
    menu->exec(m_chapterText->viewport()->mapToGlobal(at));
    delete menu;
}

CSearchReplaceDlg* CNovelEditPage::ShowSearchDialog()
{
    if (m_novelId.isEmpty())
        return nullptr;
    if (!m_search) {
        // A child of the page, so it goes with the page; a window of its own.
        m_search = new CSearchReplaceDlg(this, this);
        m_search->setWindowFlag(Qt::Window);
    }
    m_search->Start(m_chapterText->textCursor().selectedText());
    return m_search;
}

CPublishCheckDlg* CNovelEditPage::ShowPublishCheck()
{
    if (m_novelId.isEmpty())
        return nullptr;
    if (!m_publishCheck) {
        // A child of the page, so it goes with the page; a window of its own.
        m_publishCheck = new CPublishCheckDlg(m_programFolder, this, this);
        m_publishCheck->setWindowFlag(Qt::Window);
    }
    m_publishCheck->Start();
    return m_publishCheck;
}

void CNovelEditPage::AskWritingRoom()
{
    if (m_room || m_chapters->CurrentId().isEmpty())
        return;
    CRoomTargetDlg dialog(RoomSettings::Read(m_programFolder), m_host->DialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const RoomSettings settings = dialog.Settings();
    // Not remembered is no reason to stay out of the room.
    if (const FileResult written = settings.Write(m_programFolder); !written)
        TellFailure(QStringLiteral("保存小黑屋设置"), written);
    OpenWritingRoom(settings);
}

CWritingRoom* CNovelEditPage::OpenWritingRoom(const RoomSettings& settings)
{
    if (m_room || m_chapters->CurrentId().isEmpty())
        return m_room;
    const auto countWords = [this] {
        return m_status->Words(CGoalTracker::ForFolder(m_programFolder)->Settings().rule);
    };
    m_room =
        new CWritingRoom({m_chapterText, [this] { return m_chapters->CurrentId(); },
                          [this] { return m_chapters->CurrentName(); }, countWords, m_roomClock},
                         settings, this);
    connect(m_room, &CWritingRoom::saveRequested, this, &CNovelEditPage::SaveNovel);
    connect(m_room, &CWritingRoom::sessionEnded, this, &CNovelEditPage::writingRoomEnded);
    connect(m_room, &CWritingRoom::sessionEnded, this, [this] {
        // What was typed in the room goes into the writing log as the room's session.
        m_wordCount->UpdateNow();
        CSessionRecorder::ForFolder(m_programFolder)->EndFor(m_wordCount);
        m_wordCount->SetSessionPlace(CSessionRecorder::kEditor);
        LayoutControls();
    });
    // Typing before the room belongs to the editor's session; from here on to the room's.
    m_wordCount->UpdateNow();
    m_wordCount->SetSessionPlace(CSessionRecorder::kWritingRoom);
    m_room->Enter();
    return m_room;
}

CWritingRoom* CNovelEditPage::WritingRoom() const
{
    return m_room;
}

ISearchHost::NovelSnapshot CNovelEditPage::SearchSnapshot()
{
    return {m_programFolder, m_novelId, OpenChapterText()};
}

bool CNovelEditPage::ShowSearchHit(const SearchHit& hit)
{
    const TextEdits::Span span{hit.match.position, hit.match.length};
    if (hit.chapterId.isEmpty()) {
        ShowNotebook(hit.notebook);
        if (m_notes)
            m_notes->SelectSpan(m_novelId, hit.notebook, span);
        return true;
    }
    if (!m_chapters->ShowChapter(hit.chapterId))
        return false;
    TextEdits::SelectSpan(m_chapterText, span);
    activateWindow();
    m_chapterText->setFocus();
    return true;
}

int CNovelEditPage::ReplaceInChapter(const CNovelSearch& search, const QString& replacement,
                                     QString& chapterName)
{
    if (m_chapters->CurrentId().isEmpty() || !m_chapterText->isEnabled())
        return -1;
    const QString text = m_chapterText->toPlainText();
    const QList<SearchMatch> matches = search.Find(text);
    QList<TextEdits::Span> spans;
    for (const SearchMatch& match : matches)
        spans.append({match.position, match.length});
    TextEdits::ReplaceSpans(m_chapterText, spans, search.Replacements(text, matches, replacement));
    chapterName = m_chapters->CurrentName();
    return int(matches.size());
}

void CNovelEditPage::ShowHistoryDialog()
{
    if (auto* history = findChild<CChapterHistoryActions*>())
        history->ShowDialog();
}

void CNovelEditPage::OpenSearchPage()
{
    QString address = ServerConfig::Value(m_programFolder, QStringLiteral("[BD_URL]"));
    if (address.isEmpty())
        address = ServerEndpoints::WebSearchHome();
    m_host->ShowWebPage(address);
}

void CNovelEditPage::LayoutControls()
{
    if (!m_initialised)
        return;
    const int w = width();
    const int h = height();
    m_autoSaveBox->setGeometry(5, 5, 350, 18);
    m_typeLabel->setGeometry(5, 28, 65, 18);
    m_typeList->setGeometry(71, 28, 100, 18);
    m_nameLabel->setGeometry(5, 51, 65, 22);
    m_nameBox->setGeometry(71, 51, qMax(0, w - 76), 22);
    for (int i = 0; i < 7; ++i)
        Button(kTopRow[i].id)->setGeometry(5 + 85 * i, 78, 80, 22);
    for (int i = 0; i < 6; ++i)
        Button(kChapterRow[i].id)->setGeometry(5 + 85 * i, 105, 80, 22);
    m_chapterList->setGeometry(5, 132, 250, qMax(0, h - 137));
    m_chapterLabel->setGeometry(260, 132, 65, 22);
    m_chapterName->setGeometry(326, 132, qMax(0, w - 331), 22);
    m_chapterText->setGeometry(260, 155, qMax(0, w - 265), qMax(0, h - 182));
    // The status line keeps the left of its row; the 字数 take the right.
    const int statusWidth = qMax(0, w - 265);
    const int countWidth = qMin(statusWidth / 2, 420);
    m_status->setGeometry(260, h - 25, statusWidth - countWidth, 18);
    m_wordCount->setGeometry(260 + statusWidth - countWidth, h - 25, countWidth, 18);
}

void CNovelEditPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void CNovelEditPage::keyPressEvent(QKeyEvent* event)
{
    // Only the chapter text takes Enter (it handles it before the page sees it); Esc never acts.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CNovelEditPage::Tell(const QString& text)
{
    QMessageBox::information(m_host->DialogParent(), QStringLiteral("Scribora"), text);
}

void CNovelEditPage::TellFailure(const QString& what, const FileResult& result)
{
    QMessageBox::warning(m_host->DialogParent(), QStringLiteral("Scribora"),
                         PageDecor::FailureText(what, result));
}
