/*
 * Builds a form for a word target, a minute target and a column width, and hands the choices back
 * as a RoomSettings value. The constructor fills the controls from the settings it is given; after
 * that, a change of unit resets the width, and a change of either target decides whether the OK
 * button can be pressed. Nothing is stored here: the caller reads Settings() once the dialog is
 * accepted.
 */
#include "novelui/RoomTargetDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

CRoomTargetDlg::CRoomTargetDlg(const RoomSettings& settings, QWidget* parent)
    : QDialog(parent), m_words(new QSpinBox(this)), m_minutes(new QSpinBox(this)),
      m_width(new QSpinBox(this)), m_unit(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("进入小黑屋"));
    m_words->setObjectName(QStringLiteral("roomWords"));
    m_minutes->setObjectName(QStringLiteral("roomMinutes"));
    m_width->setObjectName(QStringLiteral("roomWidth"));
    m_unit->setObjectName(QStringLiteral("roomWidthUnit"));
    m_words->setRange(0, RoomSettings::kMaxWords);
    m_words->setSingleStep(500);
    m_words->setGroupSeparatorShown(true);
    // A spin box shows its special text in place of its minimum, so 0 reads as 不限 and means that
    // this target is not set.
    m_words->setSpecialValueText(QStringLiteral("不限"));
    m_words->setValue(settings.words);
    m_minutes->setRange(0, RoomSettings::kMaxMinutes);
    m_minutes->setSingleStep(5);
    m_minutes->setSpecialValueText(QStringLiteral("不限"));
    m_minutes->setValue(settings.minutes);
    m_unit->addItem(QStringLiteral("字"));
    m_unit->addItem(QStringLiteral("像素"));
    m_unit->setCurrentIndex(settings.unit == RoomSettings::Unit::Pixels ? 1 : 0);
    // The range must fit the unit before the saved width goes in. A new spin box ends at 99, so
    // 700 pixels set first would be cut to 99 and then replaced by the unit's default.
    UnitChosen();
    m_width->setValue(RoomSettings::ClampWidth(settings.width, settings.unit));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("写够目标之前不能离开；输入屏幕上的一句话可以随时提前离开。"), this));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("要写的字数:"), m_words);
    form->addRow(QStringLiteral("要写的分钟:"), m_minutes);
    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(m_width, 1);
    widthRow->addWidget(m_unit);
    form->addRow(QStringLiteral("文字栏宽度:"), widthRow);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(QStringLiteral("进入"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Connected only now because Check uses m_ok, which is set just above. The values filled in
    // earlier sent no signal here, hence the direct call to Check below.
    connect(m_unit, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CRoomTargetDlg::UnitChosen);
    connect(m_words, qOverload<int>(&QSpinBox::valueChanged), this, &CRoomTargetDlg::Check);
    connect(m_minutes, qOverload<int>(&QSpinBox::valueChanged), this, &CRoomTargetDlg::Check);
    Check();
}

void CRoomTargetDlg::UnitChosen()
{
    // Index 1 is pixels because of the order of the addItem calls; the constructor and Settings()
    // rely on the same order.
    const bool pixels = m_unit->currentIndex() == 1;
    // The same column in the other unit would be far off: each unit starts at its usual width.
    const RoomSettings defaults;
    const QSignalBlocker quiet(m_width);
    if (pixels) {
        m_width->setRange(RoomSettings::kMinPixels, RoomSettings::kMaxPixels);
        m_width->setSingleStep(20);
        m_width->setValue(RoomSettings::kDefaultPixels);
    } else {
        m_width->setRange(RoomSettings::kMinChars, RoomSettings::kMaxChars);
        m_width->setSingleStep(2);
        m_width->setValue(defaults.width);
    }
}

// Either target is enough: 0 words with 30 minutes enables the button, 0 with 0 disables it.
void CRoomTargetDlg::Check()
{
    // A room with nothing to reach could be left at once: there must be a target.
    m_ok->setEnabled(m_words->value() > 0 || m_minutes->value() > 0);
}

RoomSettings CRoomTargetDlg::Settings() const
{
    RoomSettings settings;
    settings.words = m_words->value();
    settings.minutes = m_minutes->value();
    settings.unit =
        m_unit->currentIndex() == 1 ? RoomSettings::Unit::Pixels : RoomSettings::Unit::Chars;
    settings.width = RoomSettings::ClampWidth(m_width->value(), settings.unit);
    return settings;
}
