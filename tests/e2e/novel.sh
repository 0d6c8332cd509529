#!/usr/bin/env bash
# A writer's first session in the real program, with real clicks and typing: create a novel,
# type Chinese into its first chapter, save, add a chapter, close the tab, open the novel again
# from the list, write more, save; then the files on disk are checked byte for byte.
# With --without-engine the program runs from a folder without its browser plugin: the writer's
# pages must work all the same.
#   novel.sh <scribora binary> <artefact folder> [--without-engine]
set -euo pipefail
source "$(dirname "$0")/typing.sh"

mode=${3:-}
name=novel
source "$(dirname "$0")/session.sh"
log="$artefacts/novel.log"
logs=("$log")

if [[ $mode == --without-engine ]]; then
    mkdir -p "$home/bin"
    cp "$program" "$home/bin/scribora"
    program="$home/bin/scribora"
    log="$artefacts/novel-without-engine.log"
    logs=("$log")
fi

use_fresh_program_folder
start_program "$log"

type_text() { xdotool type --delay 60 "$1"; sleep 0.5; }

export LC_ALL=C.UTF-8
give_keys "你好世界再见"
sleep 1

click 45 72 1 2 # 新建小说
wait_for '[[ -n $(ls "$home"/xsdata/*/info.ini 2>/dev/null) ]]' "新建小说 made no novel"
folder=$(dirname "$(ls "$home"/xsdata/*/info.ini)")
[[ $(caption) == "[都市言情]快给你的小说取一个响亮的名字吧！！！ - Scribora" ]] ||
    fail "caption after new: $(caption)"

click 600 400 # the chapter text
xdotool key ctrl+End
type_text "你好世界"
wait_for '[[ $(caption) == \** ]]' "typing did not mark the page unsaved: $(caption)"
xdotool key ctrl+s
wait_for '[[ $(caption) != \** ]]' "Ctrl+S left the page unsaved: $(caption)"
first=$(ls "$folder"/sec_*.ini)
cmp -s "$first" <(gb $'第1章 输入章节名称\r\n编写章节内容你好世界') ||
    fail "first chapter holds '$(iconv -f GB18030 -t UTF-8 "$first")'"

click 300 172 # 增加章节
wait_for '[[ $(ls "$folder"/sec_*.ini | wc -l) -eq 2 ]]' "增加章节 made no chapter file"
[[ $(wc -l <"$folder/sectionlist.ini") -eq 2 ]] || fail "the chapter list has not two lines"

click 325 46 # the editor tab's close box
wait_for '[[ $(caption) != *快给你的小说* ]]' "the editor tab did not close: $(caption)"

click 100 120 1 0.1 # the novel's row, double-clicked
click 100 120 1 2
wait_for '[[ $(caption) == *快给你的小说* ]]' "double-clicking the row opened no editor: $(caption)"
# The first chapter is shown again with what was typed; write on and save with the button.
click 600 400
xdotool key ctrl+End
type_text "再见"
click 380 172 # 保存修改
wait_for '[[ $(caption) != \** ]]' "保存修改 left the page unsaved: $(caption)"
cmp -s "$first" <(gb $'第1章 输入章节名称\r\n编写章节内容你好世界再见') ||
    fail "after reopening, the first chapter holds '$(iconv -f GB18030 -t UTF-8 "$first")'"
second=$(ls "$folder"/sec_*.ini | grep -v -F "$first")
cmp -s "$second" <(gb $'第2章 输入章节名称\r\n编写章节内容') || fail "second chapter differs"
id=$(basename "$folder")
grep -q -F "$id" "$home/xsdata/xs.ini" || fail "the library index lacks the novel"
import -window "$window" "$artefacts/novel-editor${mode}.png" || true
if [[ $mode == --without-engine ]]; then
    grep -q "web pages are unavailable" "$log" || fail "the program did not notice the missing engine"
fi

stop_program
echo "PASS: novel $id written, reopened and saved through the real window"
