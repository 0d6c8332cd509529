// The small settings files under data/ that a hand edit or a damaged disk may leave in any
// state: the auto-save period, the editor font, the window rectangle, the daily goal and its
// log. Each reads without harm and what is saved reads back the same. The first byte picks the
// file.

#include "FuzzSupport.h"
#include "app/FrameSettings.h"
#include "novel/DailyGoal.h"
#include "novel/EditorSettings.h"

#include <limits>

namespace
{

const QSize kScreen(1600, 1000);

void AutoSave(const QString& program)
{
    const int minutes = EditorSettings::ReadAutoSaveMinutes(program);
    if (!EditorSettings::WriteAutoSaveMinutes(program, minutes) ||
        EditorSettings::ReadAutoSaveMinutes(program) != minutes)
        Fuzz::Fail("the auto-save period did not read back");
}

void Font(const QString& program)
{
    const LogFont font = EditorSettings::LoadEditorFont(program, 96);
    const QByteArray bytes = font.ToBytes();
    if (bytes.size() != LogFont::kSize || !(LogFont::FromBytes(bytes) == font))
        Fuzz::Fail("a font did not survive its file form");
    font.FaceName();
}

void Frame(const QString& file, const QByteArray& bytes)
{
    const FrameSettings settings = ReadFrameSettings(file, kScreen);
    const QRect rect = settings.Rect();
    if (rect.isEmpty() || settings.reserved.size() != FrameSettings::kFileSize - 16 ||
        rect.width() > kScreen.width() + 20 || rect.height() > kScreen.height() + 20)
        Fuzz::Fail("a window rectangle that does not suit the screen");
    if (bytes.size() >= FrameSettings::kFileSize &&
        settings.reserved != bytes.mid(16, FrameSettings::kFileSize - 16))
        Fuzz::Fail("the reserved text was not kept");
    if (settings.ToBytes().size() != FrameSettings::kFileSize)
        Fuzz::Fail("a window settings record of the wrong size");
}

void Goal(const QString& program)
{
    const GoalSettings goal = GoalSettings::Read(program);
    if (goal.wordsPerDay < 0 || goal.wordsPerDay > GoalSettings::kMaxGoal)
        Fuzz::Fail("a goal out of range");
    if (!goal.Write(program) || !(GoalSettings::Read(program) == goal))
        Fuzz::Fail("the goal did not read back");
}

void GoalLog(const QString& program)
{
    const QDateTime noon(QDate(2026, 12, 16), QTime(12, 0));
    CGoalLog log(program, [&] { return noon; });
    QMap<QDate, qint64> days;
    log.ReadDays(days);
    const qint64 before = log.TodayWords();
    if (!log.Add(5))
        Fuzz::Fail("adding to the goal log failed");
    const qint64 after = log.TodayWords();
    const qint64 expected = before > std::numeric_limits<qint64>::max() - 5
                                ? std::numeric_limits<qint64>::max()
                                : before + 5;
    if (after != expected)
        Fuzz::Fail("adding to today's figure gave another figure");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QString program = Fuzz::FreshFolder(QStringLiteral("program"));
    Fuzz::FreshFolder(QStringLiteral("program/data"));
    const QByteArray bytes = Fuzz::Bytes(data + 1, size - 1);
    const auto put = [&](const char* name) {
        const QString file = program + QStringLiteral("data/") + QLatin1String(name);
        Fuzz::WriteFile(file, bytes);
        return file;
    };
    switch (data[0] % 5) {
    case 0:
        put("autosave.ini");
        AutoSave(program);
        break;
    case 1:
        put("xsfont.ini");
        Font(program);
        break;
    case 2:
        Frame(put("gconfig.dat"), bytes);
        break;
    case 3:
        put("goal.ini");
        Goal(program);
        break;
    default:
        put("goallog.txt");
        GoalLog(program);
        break;
    }
    return 0;
}
