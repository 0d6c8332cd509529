#!/usr/bin/env bash
# The writer's aids in the real program, with real clicks and keys: Chinese punctuation
# while typing (all three switches on in data/writingaid.ini), 一键排版 of the chapter,
# 发布前检查 with a sensitive word from data/sensitive.txt, and 拆分本章 at the caret from
# the chapter list. The files on disk are checked byte for byte after each step, and the
# check's findings with the program's own command line once the window is closed.
#   writeraids.sh <scribora binary> <artefact folder>
set -euo pipefail
source "$(dirname "$0")/typing.sh"

name=writeraids
source "$(dirname "$0")/session.sh"
use_fresh_program_folder
printf '[PAIRS]\r\n1\r\n[WIDTH]\r\n1\r\n[INDENT]\r\n1\r\n' >"$home/data/writingaid.ini"
gb $'赌博\r\n' >"$home/data/sensitive.txt"

export LC_ALL=C.UTF-8
start_program "$artefacts/writeraids.log"
give_keys "你好世界天书他说赌博不《》"
sleep 1

# The windows the program shows: a menu opens one of its own.
shown_windows() {
    { xdotool search --all --onlyvisible --pid "$pid" --classname . 2>/dev/null || true; } | wc -l
}
# Opens a context menu of the main window with a right click and picks one of its entries,
# counted with the arrow keys given (Up from the last entry, Down from the first); disabled
# entries and separators are passed over.
choose_from_menu() { # x y keys...
    local before
    before=$(shown_windows)
    click "$1" "$2" 3 0.2
    wait_for '(($(shown_windows) > before))' "no context menu at $1,$2"
    sleep 0.3
    shift 2
    xdotool key --delay 100 "$@" Return
}
# The visible dialog of the program with the title given, focused for keys; fails when none came.
dialog_titled() {
    dialog=$(wait_for_window "^$1\$" 10 | head -n 1)
    [[ -n "$dialog" ]] || fail "no dialog $1"
    xdotool mousemove --window "$dialog" 5 5 click 1
    sleep 0.3
}
# The dialog as it is drawn, and whether it looks as it did at the last look (kept in $last).
picture() { import -window "$dialog" rgb:- 2>/dev/null | md5sum; }
held_still() {
    local now
    now=$(picture)
    [[ $now == "$last" ]] || {
        last=$now
        false
    }
}
# Whether a file holds exactly a text in the program's encoding, and a file shown on one line.
file_holds() { cmp -s "$1" <(gb "$2"); }
shown() { iconv -f GB18030 -t UTF-8 "$1" | tr '\r\n' '|#'; }

click 45 72 1 2 # 新建小说
wait_for '[[ -n $(ls "$home"/xsdata/*/info.ini 2>/dev/null) ]]' "新建小说 made no novel"
folder=$(dirname "$(ls "$home"/xsdata/*/info.ini)")
id=$(basename "$folder")
first=$(ls "$folder"/sec_*.ini)

# Half-width marks after Chinese become Chinese ones, 《 brings its 》 and typing 》 steps over
# it, and Enter starts an indented paragraph.
click 600 400 # the chapter text
xdotool key ctrl+End
type_slowly "你好,世界.《天书》"
xdotool key Return
type_slowly "他说赌博不好."
wait_for '[[ $(caption) == \** ]]' "typing did not mark the page unsaved: $(caption)"
xdotool key ctrl+s
wait_for '[[ $(caption) != \** ]]' "Ctrl+S left the page unsaved: $(caption)"
name_line=$'第1章 输入章节名称\r\n'
typed="$name_line"$'编写章节内容你好，世界。《天书》\r\n　　他说赌博不好。'
file_holds "$first" "$typed" || fail "after typing, the chapter holds '$(shown "$first")'"

# 一键排版 on this chapter: every paragraph indented, one blank line between paragraphs.
choose_from_menu 600 400 Up Up Up Up Up # 一键排版…, fifth from the end
dialog_titled 一键排版
xdotool key Return # 应用, the default button, with 本章 chosen
wait_for '! window_shown "^一键排版$"' "the typesetting dialog did not close on 应用"
wait_for '[[ $(caption) == \** ]]' "typesetting did not mark the page unsaved: $(caption)"
click 600 400
xdotool key ctrl+s
wait_for '[[ $(caption) != \** ]]' "Ctrl+S left the page unsaved after typesetting: $(caption)"
typeset="$name_line"$'　　编写章节内容你好，世界。《天书》\r\n\r\n　　他说赌博不好。'
file_holds "$first" "$typeset" || fail "after typesetting, the chapter holds '$(shown "$first")'"

# 发布前检查 on this chapter, as the writer sees it; what it finds is checked below with the
# command line, which cannot run while the window holds the library.
choose_from_menu 600 400 Up Up Up # 发布前检查…, third from the end
dialog_titled 发布前检查
last=
wait_for held_still "the check's window kept changing before the check"
unchecked=$last
xdotool key Return # 开始检查, the default button, with 本章 chosen
# The list is filled when the picture changes and then holds still.
wait_for 'held_still && [[ $last != "$unchecked" ]]' "the check showed nothing within 10 s"
import -window "$dialog" "$artefacts/writeraids-check.png" || fail "cannot capture the check"
xdotool key Escape
wait_for '! window_shown "^发布前检查$"' "the check's window did not close on Escape"

# 拆分本章 at the start of the last paragraph: it goes on as a new chapter after this one.
click 600 400
xdotool key ctrl+End Home
choose_from_menu 100 199 Down Down # 拆分本章（在光标处）, second from the top
wait_for '[[ $(ls "$folder"/sec_*.ini | wc -l) -eq 2 ]]' "拆分本章 made no chapter file"
second=$(ls "$folder"/sec_*.ini | grep -v -F "$first")
xdotool key ctrl+s
wait_for '[[ $(caption) != \** ]]' "Ctrl+S left the page unsaved after the split: $(caption)"
chapter_id() { basename "$1" .ini | sed 's/^sec_//'; }
kept="$name_line"$'　　编写章节内容你好，世界。《天书》\r\n'
split_off=$'未命名章节\r\n　　他说赌博不好。'
listed="第1章 输入章节名称"$'\t'"$(chapter_id "$first")"$'\r\n'
listed+="未命名章节"$'\t'"$(chapter_id "$second")"$'\r\n'
# The split writes the new chapter, the list and the shortened chapter in turn.
comes_true 'file_holds "$first" "$kept" && file_holds "$second" "$split_off" &&
    file_holds "$folder/sectionlist.ini" "$listed"' || true
file_holds "$first" "$kept" || fail "after the split, the first chapter holds '$(shown "$first")'"
file_holds "$second" "$split_off" || fail "the split-off chapter holds '$(shown "$second")'"
file_holds "$folder/sectionlist.ini" "$listed" ||
    fail "after the split, the chapter list holds '$(shown "$folder/sectionlist.ini")'"
import -window "$window" "$artefacts/writeraids-editor.png" || true

stop_program

# The check from the command line: the sensitive word, now in the second chapter.
status=0
found=$("$program" --check "$id" 2>"$artefacts/writeraids-check.log") || status=$?
[[ $status -eq 3 ]] ||
    fail "--check ended with $status, not 3 (found): $(cat "$artefacts/writeraids-check.log")"
[[ $found == $'2\t未命名章节\t1\t敏感词\t赌博\t' ]] || fail "--check found '$found'"
echo "PASS: typed punctuation, typesetting, the check and the split of novel $id"
