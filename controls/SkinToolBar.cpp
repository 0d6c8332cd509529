/*
 * Builds and lays out the band: a row of icon buttons, a hidden address box in pieces, and the tab
 * bar below them. The constructor makes the buttons and files those with a command in m_buttons; a
 * click on one of them is sent on as commandRequested with its id. Each resize runs LayoutBand,
 * which places the children by the band's width and uses them without a null check, so they must
 * exist before the first resize event. The address edit is the exception: its text, font and
 * rectangle are remembered until AddressEdit makes it.
 */
#include "controls/SkinToolBar.h"

#include "controls/CommandIds.h"
#include "controls/SkinButton.h"
#include "controls/SkinPictures.h"
#include "controls/TabBar.h"

#include <QLineEdit>
#include <QPainter>

namespace
{
constexpr int kIconSize = 31;
const QColor kBoxLine(136, 171, 194);
// The icon row, left to right.
constexpr int kRow[] = {CommandId::MainWindow, CommandId::WebNavi, CommandId::GameBox,
                        CommandId::HotNovels, CommandId::Suggestion};
} // namespace

CSkinToolBar::CSkinToolBar(QWidget* parent) : QWidget(parent), m_look(ControlStyle::Default())
{
    using namespace CommandId;
    // Made in band order, placeholders included; the ones the layout never places stay hidden,
    // so their commands can never be issued.
    CSkinButton* placeholder = AddButton(QStringLiteral("空地"), Placeholder);
    placeholder->SetStyle(CSkinButton::RedBlock);
    // The picture ids are passed as normal, then hot; their numbers follow no order, as 234, 233
    // here and 153, 154 for the games show.
    AddIcon(QStringLiteral("主窗noshow"), MainWindow, 234, 233, QStringLiteral("打开主工作窗口"));
    AddButton(QStringLiteral("电脑技术noshow"), ComputerTech);
    AddIcon(QStringLiteral("游戏noshow"), GameBox, 153, 154, QStringLiteral("休息一下,玩会儿游戏"));
    AddIcon(QStringLiteral("新闻noshow"), News, 155, 156, QStringLiteral("新闻资讯"));
    AddIcon(QStringLiteral("图说noshow"), HotNovels, 159, 150, QStringLiteral("推荐小说资料"));
    AddIcon(QStringLiteral("购物noshow"), Shopping, 163, 160, QStringLiteral("精选淘宝商品"));
    AddButton(QStringLiteral("找小游戏noshow"), MiniGames);
    AddIcon(QStringLiteral("搞笑noshow"), Funny, 237, 236, QStringLiteral("搞笑视频"));
    AddIcon(QStringLiteral("网址noshow"), WebNavi, 240, 239, QStringLiteral("网址导航"));
    AddIcon(QStringLiteral("Wavelonoshow"), Browser, 232, 169,
            QStringLiteral("Wavelo浏览器安全上网"));
    AddIcon(QStringLiteral("建议noshow"), Suggestion, 166, 231, QStringLiteral("我要提建议或意见"));
    for (int id : kRow)
        m_buttons.value(id)->show();

    // The three frame pieces are not put into m_buttons and send no command; PieceButton finds
    // them by name.
    m_left = new CSkinButton(QStringLiteral("L"), this);
    m_left->SetBitmapButton(6, 31, PictureId::AddressLeft, PictureId::AddressLeft, 0,
                            QStringLiteral("输入网址,打开网页"));
    m_top = new CSkinButton(QStringLiteral("T"), this);
    m_top->SetStripStyle(CSkinButton::StripUpper, kBoxLine);
    m_bottom = new CSkinButton(QStringLiteral("B"), this);
    m_bottom->SetStripStyle(CSkinButton::StripLower, kBoxLine);
    CSkinButton* open = AddButton(QStringLiteral("打开"), OpenAddress);
    open->SetBitmapButton(21, 31, PictureId::OpenNormal, PictureId::OpenHot, 0,
                          QStringLiteral("打开网页"));

    m_tabBar = new CTabBar(this);
    m_tabBar->setObjectName(QStringLiteral("tab"));

    // Hidden explicitly, because children that were never hidden would appear together with the
    // band.
    for (QWidget* piece : {static_cast<QWidget*>(m_left), static_cast<QWidget*>(m_top),
                           static_cast<QWidget*>(m_bottom), static_cast<QWidget*>(open)})
        piece->hide();
    setAutoFillBackground(false);
    resize(sizeHint());
}

QLineEdit* CSkinToolBar::AddressEdit()
{
    // Made when first asked for: it stays hidden, and laying out its text loads a font of its
    // own size, a few milliseconds of the start.
    if (!m_address) {
        m_address = new QLineEdit(this);
        m_address->hide();
        m_address->setFrame(false);
        m_address->setFont(m_look.addressFont);
        // The rectangle comes from the latest LayoutBand call, so a box made late still lands in
        // its place.
        m_address->setGeometry(m_addressRect);
        m_address->setText(m_addressText);
        connect(m_address, &QLineEdit::returnPressed, this,
                [this] { emit commandRequested(CommandId::OpenAddress); });
    }
    return m_address;
}

void CSkinToolBar::SetAddressText(const QString& text)
{
    m_addressText = text;
    if (m_address)
        m_address->setText(text);
}

// Every button needs its own command id: inserting an id again would replace the earlier entry,
// and Button() could no longer find that button. The new button starts hidden, and the caller
// shows the ones it wants.
CSkinButton* CSkinToolBar::AddButton(const QString& text, int commandId)
{
    auto* button = new CSkinButton(text, this);
    button->setObjectName(text);
    button->hide();
    m_buttons.insert(commandId, button);
    connect(button, &QAbstractButton::clicked, this,
            [this, commandId] { emit commandRequested(commandId); });
    return button;
}

CSkinButton* CSkinToolBar::AddIcon(const QString& text, int commandId, int normalId, int hotId,
                                   const QString& tip)
{
    CSkinButton* button = AddButton(text, commandId);
    button->SetIconButton(kIconSize, kIconSize, normalId, hotId, 0, tip);
    return button;
}

CSkinButton* CSkinToolBar::PieceButton(const QString& name) const
{
    if (name == QLatin1String("L"))
        return m_left;
    if (name == QLatin1String("T"))
        return m_top;
    if (name == QLatin1String("B"))
        return m_bottom;
    return nullptr;
}

void CSkinToolBar::SetControlStyle(const ControlStyle& style)
{
    // Kept as well as passed on, since the address edit may be made later and the band paints its
    // own background from it.
    m_look = style;
    // Direct children only: widgets inside the tab bar get the style through the tab bar's own
    // SetControlStyle.
    for (CSkinButton* b : findChildren<CSkinButton*>(QString(), Qt::FindDirectChildrenOnly))
        b->SetControlStyle(style);
    if (m_address)
        m_address->setFont(style.addressFont);
    m_tabBar->SetControlStyle(style);
    update();
}

// At a width of 640 the box starts at x0 = 440: the left end covers 440 to 446, the strips and the
// edit get 173, and the open button starts at 619. Vertically the top strip (1 to 7), the edit (7
// to 29) and the bottom strip (29 to 32) meet without gaps.
void CSkinToolBar::LayoutBand(int frameWidth)
{
    const int w = frameWidth;
    int x = 0;
    for (int id : kRow) {
        m_buttons.value(id)->setGeometry(x, 1, kIconSize, kIconSize);
        x += kIconSize;
    }
    // The address box keeps its place right of the icon row, though it stays hidden.
    const int x0 = qMax(w - 200, 5 * kIconSize);
    const int boxWidth = (w - 21) - (x0 + 6);
    m_left->setGeometry(x0, 1, 6, 31);
    m_top->setGeometry(x0 + 6, 1, boxWidth, 6);
    m_addressRect = QRect(x0 + 6, 7, boxWidth, 22);
    if (m_address)
        m_address->setGeometry(m_addressRect);
    m_bottom->setGeometry(x0 + 6, 29, boxWidth, 3);
    m_buttons.value(CommandId::OpenAddress)->setGeometry(w - 21, 1, 21, 31);

    m_tabBar->setGeometry(0, kRowHeight, w, height() - kRowHeight);
    // Called directly because setGeometry causes no resize event when the tab bar's size stays the
    // same.
    m_tabBar->RecalcLayout();
}

QSize CSkinToolBar::sizeHint() const
{
    return QSize(640, kBandHeight);
}

void CSkinToolBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_look.bandBack);
}

void CSkinToolBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutBand(width());
}
