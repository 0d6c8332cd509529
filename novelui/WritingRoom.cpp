#include "novelui/WritingRoom.h"

#include "novelui/BorrowedTextBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

namespace
{

// Typing pauses this long before the progress is shown again.
constexpr int kCountPauseMs = 400;
constexpr int kNoticeMs = 6000;
constexpr int kComeBackMs = 50;
// Space the screen keeps on each side of the column.
constexpr int kSideMargin = 40;
// Space between the edge of the text's sheet and its lines.
constexpr int kSheetPadding = 30;

const QColor kRoomColour(0xef, 0xec, 0xe4);
const QColor kQuietText(0x6b, 0x66, 0x5c);

QLabel* MakeLabel(QWidget* parent, int pointDelta, const QColor& colour)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() + pointDelta);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

} // namespace

CWritingRoom::CWritingRoom(const Parts& parts, const RoomSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), m_borrowed(std::make_unique<CBorrowedTextBox>(parts.text)),
      m_chapterId(parts.chapterId), m_chapterName(parts.chapterName),
      m_countWords(parts.countWords), m_countedChapter(m_chapterId()),
      m_progress(settings.words, settings.minutes, m_countWords(), parts.clock),
      m_chapterLabel(MakeLabel(this, 4, QColor(0x3a, 0x36, 0x30))), m_column(new QWidget(this)),
      m_progressLabel(MakeLabel(this, 1, kQuietText)), m_notice(MakeLabel(this, 1, kQuietText)),
      m_phrase(new QLineEdit(this))
{
    setObjectName(QStringLiteral("writingRoom"));
    setWindowTitle(QStringLiteral("小黑屋"));
    m_chapterLabel->setObjectName(QStringLiteral("roomChapter"));
    m_progressLabel->setObjectName(QStringLiteral("roomProgress"));
    m_notice->setObjectName(QStringLiteral("roomNotice"));
    m_phrase->setObjectName(QStringLiteral("roomPhrase"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kRoomColour);
    setPalette(colours);

    m_chapterLabel->setText(m_chapterName());
    QPlainTextEdit* text = parts.text;
    text->setParent(m_column);
    text->setFrameShape(QFrame::NoFrame);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A sheet of the text's own colour with room around the lines, so they never touch its edge.
    m_column->setAutoFillBackground(true);
    QPalette sheet = m_column->palette();
    sheet.setColor(QPalette::Window, text->palette().color(QPalette::Base));
    m_column->setPalette(sheet);
    auto* columnLayout = new QVBoxLayout(m_column);
    columnLayout->setContentsMargins(kSheetPadding, kSheetPadding / 2, kSheetPadding / 3,
                                     kSheetPadding / 2);
    columnLayout->addWidget(text);
    text->show();

    m_phrase->setPlaceholderText(LeavePhrase());
    m_phrase->setFixedWidth(m_phrase->fontMetrics().horizontalAdvance(LeavePhrase()) * 2);
    auto* phraseRow = new QHBoxLayout;
    phraseRow->addStretch();
    auto* phraseHint = MakeLabel(this, 0, kQuietText);
    phraseHint->setText(QStringLiteral("想提前离开，请输入“%1”：").arg(LeavePhrase()));
    phraseRow->addWidget(phraseHint);
    phraseRow->addWidget(m_phrase);
    phraseRow->addStretch();

    auto* columnRow = new QHBoxLayout;
    columnRow->addStretch();
    columnRow->addWidget(m_column);
    columnRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSideMargin, 28, kSideMargin, 20);
    layout->setSpacing(12);
    layout->addWidget(m_chapterLabel);
    layout->addLayout(columnRow, 1);
    layout->addWidget(m_progressLabel);
    layout->addWidget(m_notice);
    layout->addLayout(phraseRow);
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    m_column->setFixedWidth(
        ColumnWidth(settings, text->font(), screen ? screen->geometry().width() : 1024));

    m_countPause.setSingleShot(true);
    m_countPause.setInterval(kCountPauseMs);
    connect(&m_countPause, &QTimer::timeout, this, &CWritingRoom::ShowProgress);
    // Counted at once (the status line keeps figures by paragraph, so only the edited one is
    // counted again), so that what was typed is known before another chapter replaces it; shown
    // once typing pauses.
    connect(text, &QPlainTextEdit::textChanged, this, [this] {
        Count();
        m_countPause.start();
    });
    // Minutes left are shown by the minute; a second's step is enough to show "done" on time.
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &CWritingRoom::ShowProgress);
    if (settings.minutes > 0)
        m_tick.start();
    m_noticeTime.setSingleShot(true);
    m_noticeTime.setInterval(kNoticeMs);
    connect(&m_noticeTime, &QTimer::timeout, m_notice, &QLabel::clear);
    connect(m_phrase, &QLineEdit::textChanged, this, &CWritingRoom::PhraseTyped);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &CWritingRoom::RequestLeave);
    auto* save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, &CWritingRoom::saveRequested);
    // Checked a moment after the focus moves, once a question box that was closing has gone.
    m_comeBack.setSingleShot(true);
    m_comeBack.setInterval(kComeBackMs);
    connect(&m_comeBack, &QTimer::timeout, this, &CWritingRoom::ComeBack);
    connect(qApp, &QGuiApplication::focusWindowChanged, &m_comeBack, qOverload<>(&QTimer::start));
    // The program closing the page's window is never refused: the text goes back to the page
    // first, where the program's own questions and the crash journal look after it.
    if (parent)
        parent->installEventFilter(this);
    FollowDarkTheme(text->palette());
    ShowProgress();
}

CWritingRoom::~CWritingRoom() = default;

QString CWritingRoom::LeavePhrase()
{
    return QStringLiteral("我要离开小黑屋");
}

int CWritingRoom::ColumnWidth(const RoomSettings& settings, const QFont& font, int screenWidth)
{
    int width = settings.width;
    if (settings.unit == RoomSettings::Unit::Chars) {
        // The text's margins and a scroll bar come on top of the characters.
        const QFontMetrics metrics(font);
        width = settings.width * metrics.horizontalAdvance(QChar(0x5B57)) + 2 * 4 +
                QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8 + kSheetPadding +
                kSheetPadding / 3;
    }
    return qBound(100, width, qMax(100, screenWidth - 2 * kSideMargin));
}

void CWritingRoom::FollowDarkTheme(const QPalette& textColours)
{
    // A dark reading theme on the text gets a dark room around it, so the screen does not glare.
    const QColor sheet = textColours.color(QPalette::Base);
    if (sheet.lightnessF() >= 0.5)
        return;
    QPalette room = palette();
    room.setColor(QPalette::Window, sheet.lighter(135));
    setPalette(room);
    for (QLabel* label : findChildren<QLabel*>()) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, textColours.color(QPalette::Text));
        label->setPalette(colours);
    }
}

void CWritingRoom::Enter()
{
    if (const QWidget* page = parentWidget()) {
        if (QScreen* screen = page->window()->screen()) {
            setScreen(screen);
            setGeometry(screen->geometry());
        }
    }
    showFullScreen();
    raise();
    activateWindow();
    m_borrowed->Box()->setFocus();
}

void CWritingRoom::UpdateProgress()
{
    m_countPause.stop();
    Count();
    ShowProgress();
}

void CWritingRoom::Count()
{
    if (!m_borrowed || !m_borrowed->Box())
        return;
    const QString chapter = m_chapterId();
    if (chapter == m_countedChapter) {
        m_progress.SetWords(m_countWords());
        return;
    }
    // Showing another chapter is not writing: neither its words nor the ones left count.
    m_countedChapter = chapter;
    m_progress.ChapterReplaced(m_countWords());
    m_chapterLabel->setText(m_chapterName());
}

void CWritingRoom::ShowProgress()
{
    m_progressLabel->setText(m_progress.ProgressText());
    if (m_met || !m_progress.Met())
        return;
    m_met = true;
    m_tick.stop();
    m_noticeTime.stop();
    m_notice->setText(QStringLiteral("目标完成！按 Esc 离开。"));
}

bool CWritingRoom::RequestLeave()
{
    UpdateProgress();
    if (!m_progress.Met()) {
        Refuse();
        return false;
    }
    LeaveNow();
    return true;
}

void CWritingRoom::Refuse()
{
    m_notice->setText(m_progress.RefusalText());
    m_noticeTime.start();
}

void CWritingRoom::LeaveNow()
{
    if (m_leaving)
        return;
    m_leaving = true;
    m_countPause.stop();
    m_tick.stop();
    Count();
    // The box goes home before anything else, so the page has its text whatever follows.
    m_borrowed.reset();
    if (QWidget* page = parentWidget(); page && page->isVisible())
        page->window()->activateWindow();
    emit sessionEnded(m_progress.Start(), m_progress.Now(), m_progress.Written());
    close();
    deleteLater();
}

void CWritingRoom::closeEvent(QCloseEvent* event)
{
    // The session ending closes every window; only the writer's own close waits for the target.
    if (!m_leaving && !qApp->isSavingSession()) {
        UpdateProgress();
        if (!m_progress.Met()) {
            event->ignore();
            Refuse();
            return;
        }
    }
    event->accept();
    LeaveNow();
}

bool CWritingRoom::eventFilter(QObject* watched, QEvent* event)
{
    // A page hidden by the program (its window closing) takes its text box back; a hide the
    // window system reports (the window minimised) is not the program's doing.
    if (watched == parentWidget() && event->type() == QEvent::Hide && !event->spontaneous())
        LeaveNow();
    return QWidget::eventFilter(watched, event);
}

void CWritingRoom::ComeBack()
{
    // Only the switch to another program or to the page's own window is undone: the program's
    // questions, dialogs and other windows stay in front, so nothing can hide them.
    if (m_leaving || m_met || !isVisible())
        return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    const QWidget* active = QApplication::activeWindow();
    if (active == this || (active && (!parentWidget() || active != parentWidget()->window())))
        return;
    if (isMinimized())
        showFullScreen();
    raise();
    activateWindow();
}

void CWritingRoom::PhraseTyped(const QString& text)
{
    if (text.trimmed() == LeavePhrase())
        LeaveNow();
}
