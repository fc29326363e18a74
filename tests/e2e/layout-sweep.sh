#!/bin/sh
# The layout sweep: every end-to-end program once per language and screen
# size (but the sheet of long texts, drawn on a canvas of its own in every
# language already), each run's layout faults collected, then one table of the faults the
# allowance list does not keep (screen x language, a count per size) and a
# list of them. Fails when there is one. Slow: it is skipped unless
# ZANDREL_LAYOUT_SWEEP=1 (ctest -L layout-sweep); ZANDREL_SWEEP_LANGUAGES,
# ZANDREL_SWEEP_SIZES and ZANDREL_SWEEP_PROGRAMS narrow it.
#   layout-sweep.sh <build folder> <jobs>
set -u
if [ "${ZANDREL_LAYOUT_SWEEP:-0}" != 1 ]; then
    echo "layout sweep skipped (set ZANDREL_LAYOUT_SWEEP=1)"
    exit 77
fi
build=$(cd "$1" && pwd)
jobs=${2:-4}
languages=${ZANDREL_SWEEP_LANGUAGES:-"English Cantonese Indonesian Khmer Korean Malaysian Thai Vietnamese"}
sizes=${ZANDREL_SWEEP_SIZES:-"960x640 1280x720 1024x768"}
programs=${ZANDREL_SWEEP_PROGRAMS:-"e2e_tests map_e2e_tests gig_e2e_tests mixer_e2e_tests songlist_e2e_tests hq_e2e_tests production_e2e_tests career_e2e_tests network_e2e_tests"}
out="$build/layout-sweep"
rm -rf "$out"
mkdir -p "$out"

# Each test in a program of its own, as CTest runs them.
for program in $programs; do
    "$build/tests/e2e/$program" --gtest_list_tests | awk -v p="$program" '
        /^[^ ]/ { suite = $1; next }
        { print p, suite $1 }'
done | grep -v " LongTexts\." >"$out/tests.txt"

for language in $languages; do
    for size in $sizes; do
        sed "s/^/$language $size /" "$out/tests.txt"
    done
done | OUT="$out" BUILD="$build" xargs -P "$jobs" -L 1 sh -c '
    language=$1 size=$2 program=$3 test=$4 out=$OUT build=$BUILD
    run="$out/$language-$size"
    slug=$(echo "$test" | tr "/" "_")
    mkdir -p "$run/reports" "$run/logs"
    ZANDREL_E2E_LANGUAGE=$language ZANDREL_E2E_SIZE=$size ZANDREL_HEADLESS=1 SDL_VIDEODRIVER=dummy \
        SDL_AUDIODRIVER=dummy ZANDREL_DATA_DIR="$run/data/$slug" ZANDREL_LAYOUT_REPORT_DIR="$run/reports" \
        ZANDREL_SCREENSHOT_DIR="$run/screenshots/$slug" "$build/tests/e2e/$program" --gtest_brief=1 \
        --gtest_filter="$test" >"$run/logs/$slug.log" 2>&1 ||
        echo "$language $size $test: the test failed (see $run/logs/$slug.log)"
    rm -rf "$run/data/$slug"
    [ "${ZANDREL_SWEEP_KEEP_PICTURES:-0}" = 1 ] || rm -rf "$run/screenshots/$slug"
' sweep

# Report lines: test label screen language size kind what other allowance-line.
cat "$out"/*/reports/*.tsv 2>/dev/null >"$out/faults.tsv"
awk -F '\t' -v languages="$languages" -v sizes="$sizes" '
    BEGIN { nl = split(languages, L, " "); ns = split(sizes, S, " ") }
    {
        key = $3 SUBSEP $4 SUBSEP $5
        if (!($3 in screens)) { screens[$3] = 1; order[++n] = $3 }
        if ($9 == 0) { count[key]++; fresh++ } else kept[key]++
        if ($9 == 0 && !(($3, $6, $7, $8) in seen)) { seen[$3, $6, $7, $8] = 1; list[++m] = $3 " | " $6 " | " $7 " | " $8 " (" $4 " " $5 ")" }
    }
    END {
        printf "faults not kept by the allowance list, per size (%s); kept ones in brackets\n", sizes
        printf "%-24s", "screen"; for (i = 1; i <= nl; i++) printf " | %-14s", L[i]; print ""
        for (r = 1; r <= n; r++) {
            printf "%-24s", order[r]
            for (i = 1; i <= nl; i++) {
                cell = ""
                for (j = 1; j <= ns; j++) {
                    k = order[r] SUBSEP L[i] SUBSEP S[j]
                    cell = cell (j > 1 ? "/" : "") (count[k] + 0) (kept[k] ? "[" kept[k] "]" : "")
                }
                printf " | %-14s", cell
            }
            print ""
        }
        print ""
        for (i = 1; i <= m; i++) print list[i]
        printf "\n%d faults not kept\n", fresh + 0
        exit(fresh > 0)
    }' "$out/faults.tsv" | tee "$out/table.txt"
