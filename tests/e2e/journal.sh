#!/usr/bin/env bash
# Unsaved text survives a kill: type into a new novel's chapter in the real program, wait for the
# journal, kill the program with SIGKILL, start it again and accept the restore offer; the text
# is back as an unsaved edit, the chapter file untouched until the save, and the save clears the
# journal.
#   journal.sh <scribora binary> <artefact folder>
set -euo pipefail
source "$(dirname "$0")/typing.sh"

name=journal
source "$(dirname "$0")/session.sh"

use_fresh_program_folder
unhex() { python3 -c 'import sys; sys.stdout.buffer.write(bytes.fromhex(sys.argv[1]))' "$1"; }
journaled() { ls "$home"/data/journal/*.jnl >/dev/null 2>&1; }

export LC_ALL=C.UTF-8
start_program "$artefacts/journal-first.log"
give_keys "你好世界"
sleep 1
click 45 72 1 2 # 新建小说
wait_for '[[ -n $(ls "$home"/xsdata/*/info.ini 2>/dev/null) ]]' "新建小说 made no novel"
folder=$(dirname "$(ls "$home"/xsdata/*/info.ini)")
chapter=$(ls "$folder"/sec_*.ini)
saved=$(gb $'第1章 输入章节名称\r\n编写章节内容' | od -An -tx1)

click 600 400 # the chapter text
xdotool key ctrl+End
type_slowly "你好世界"
wait_for '[[ $(caption) == \** ]]' "typing did not mark the page unsaved: $(caption)"
# A busy machine (the other tests run beside this one) may hold the program up for a while, and
# now and then a typed character goes missing: any of them after the chapter's text will do.
wait_for 'journaled && grep -q -F -e "$(gb 编写章节内容你)" -e "$(gb 编写章节内容好)" \
    -e "$(gb 编写章节内容世)" -e "$(gb 编写章节内容界)" "$home"/data/journal/*.chapter.jnl' \
    "no journal entry with the typed text a few seconds after typing" 30
# Under load a typed character now and then goes missing before the program sees it; what the
# editor held is what the journal holds, and that is what must come back.
sleep 3
body=$(python3 -c 'import sys; d=open(sys.argv[1],"rb").read(); print(d[d.index(b"\r\n\r\n")+4:].hex())' \
    "$home"/data/journal/*.chapter.jnl)
[[ $body == "$(gb 编写章节内容 | od -An -tx1 | tr -d ' \n')"?* ]] ||
    fail "the journal holds '$(unhex "$body" | iconv -f GB18030 -t UTF-8)'"
[[ $(od -An -tx1 "$chapter") == "$saved" ]] || fail "the journal wrote into the chapter file"

kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
pid=
[[ $(od -An -tx1 "$chapter") == "$saved" ]] || fail "the chapter file changed before any save"

# The restore offer comes up over the main window; its default answer restores.
start_program "$artefacts/journal-second.log"
box=$(wait_for_window '^Scribora$' 10 | head -n 1)
[[ -n "$box" ]] || fail "no restore offer after the kill"
import -window "$box" "$artefacts/journal-offer.png" 2>/dev/null || true
xdotool mousemove --window "$box" 5 5 click 1
sleep 0.5
xdotool key Return
wait_for '[[ $(caption) == "*[都市言情]快给你的小说取一个响亮的名字吧！！！ - Scribora" ]]' \
    "the restored novel is not open with its unsaved mark: $(caption)"
[[ $(od -An -tx1 "$chapter") == "$saved" ]] || fail "restoring wrote over the chapter file"
journaled || fail "restoring dropped the journal before the text was saved"

click 600 400
xdotool key ctrl+s
wait_for '[[ $(caption) != \** ]]' "Ctrl+S left the page unsaved: $(caption)"
cmp -s "$chapter" <(gb $'第1章 输入章节名称\r\n'; unhex "$body") ||
    fail "after restore and save the chapter holds '$(iconv -f GB18030 -t UTF-8 "$chapter")'"
wait_for '! journaled' "the save left the journal entry behind"

stop_program
journaled && fail "a normal exit left a journal entry"
echo "PASS: typed text journaled, restored after SIGKILL, saved, journal cleared"
