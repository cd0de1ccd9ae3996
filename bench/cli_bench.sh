#!/usr/bin/env bash
# Times `zorvelt-rml-cli remove --all` on large archives next to the bare
# commands that such a run has to perform (copy in, 7zz e and its listing,
# 7zz a with its listing and test, synced backup copy, synced rename over the
# archive), and prints the
# tool's own share of the total. Each repetition runs both, in turn, so that
# a change of load hits both alike: the figures are medians, and the share is
# the median of the paired ones. (bench/bench.py is the whole side-by-side
# benchmark.)
# Usage: bench/cli_bench.sh [CLI] [7ZZ] [REPEATS]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cli="${1:-$here/build/release/cli/zorvelt-rml-cli}"
sz="${2:-/usr/bin/7zz}"
reps="${3:-5}"
fixtures="${ZRML_FIXTURES:-}"
for guess in "$here/../shared/fixtures/missions" "$here/../../shared/fixtures/missions"; do
  [ -z "$fixtures" ] && [ -d "$guess" ] && fixtures="$guess"
done
source_miz="$fixtures/ninchistudios__DCS_Missions__Pretense_caucasus_1.7.2.miz"
[ -x "$cli" ] || { echo "no tool at $cli" >&2; exit 2; }
[ -f "$source_miz" ] || { echo "no fixture at $source_miz" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
now() { date +%s.%N; }

# The fixture's list is empty and opens in the single-quote form that the
# scan does not know: give it the editor's start line and one entry, so that
# the run really updates.
mkdir "$work/prep"
cp "$source_miz" "$work/prep/pretense.miz"
chmod u+w "$work/prep/pretense.miz"
(cd "$work/prep" && "$sz" e -y -- pretense.miz mission >/dev/null)
awk 'index($0, "['"'"'requiredModules'"'"']=") == 5 { $0 = "    [\"requiredModules\"] = " }
  !done && index($0, "end of [\"requiredModules\"]") { print "        [\"A-4E-C\"] = \"A-4E-C\","; done = 1 } { print }' \
  "$work/prep/mission" >"$work/prep/mission.new"
mv "$work/prep/mission.new" "$work/prep/mission"
(cd "$work/prep" && "$sz" a -- pretense.miz mission >/dev/null)

# A larger one: the same mission followed by a commented-out copy of itself.
cp "$work/prep/pretense.miz" "$work/prep/large.miz"
sed 's/^/-- /' "$work/prep/mission" >"$work/prep/copy"
cat "$work/prep/copy" >>"$work/prep/mission"
rm "$work/prep/copy"
(cd "$work/prep" && "$sz" a -- large.miz mission >/dev/null)
rm "$work/prep/mission"

# The text as the tool saves it (CR LF line ends, the entry neutralised): the
# bare steps pack the same bytes as the tool, so that neither gets an easier
# text. (An extracted file left as it is would not even be packed again: 7-Zip
# copies a member whose file is no newer than it.)
for name in pretense.miz large.miz; do
  mkdir "$work/text"
  cp -p "$work/prep/$name" "$work/text/$name"
  "$cli" remove --all --quiet --7z "$sz" "$work/text/$name" 2>/dev/null
  (cd "$work/text" && "$sz" e -y -- "$name" mission >/dev/null)
  mv "$work/text/mission" "$work/prep/${name%.miz}.text"
  rm -rf "$work/text"
done

bare_run() { # the file work of one run, without the tool
  local dir="$1" name="$2"
  mkdir "$dir/tmp-rml-7z"
  cp -p "$dir/$name" "$dir/tmp-rml-7z/$name"
  (cd "$dir/tmp-rml-7z" && "$sz" e -y -- "$name" mission >/dev/null && "$sz" l -slt -- "$name" >/dev/null)
  cp "$work/prep/${name%.miz}.text" "$dir/tmp-rml-7z/mission" # stands for the text stage
  (cd "$dir/tmp-rml-7z" && "$sz" a -- "$name" mission >/dev/null &&
    "$sz" l -slt -- "$name" >/dev/null && "$sz" t -- "$name" mission >/dev/null)
  # The durable backup, and the updated copy synced and renamed over the archive.
  cp -p "$dir/$name" "$dir/${name%.miz}.backup" && sync "$dir/${name%.miz}.backup"
  sync "$dir/tmp-rml-7z/$name" && mv "$dir/tmp-rml-7z/$name" "$dir/$name" && sync "$dir"
  rm -rf "$dir/tmp-rml-7z"
}

median() { sort -g | awk 'NF { v[++n] = $1 } END { print (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2 }'; }

printf '%-14s %10s %10s %10s %10s %9s\n' archive "mission MB" "tool s" "bare s" "tool/bare" "our share"
for name in pretense.miz large.miz; do
  mb=$("$sz" l -slt -- "$work/prep/$name" mission | awk '/^Size = / { s = $3 } END { printf "%.1f", s / 1e6 }')
  tools="" bares="" ratios="" shares=""
  for rep in $(seq "$reps"); do
    rm -rf "$work/t" "$work/b" && mkdir "$work/t" "$work/b"
    cp -p "$work/prep/$name" "$work/t/$name"
    cp -p "$work/prep/$name" "$work/b/$name"
    # Alternate which goes first.
    if [ $((rep % 2)) = 1 ]; then
      t0=$(now); "$cli" remove --all --quiet --7z "$sz" "$work/t/$name" 2>/dev/null; t1=$(now)
      bare_run "$work/b" "$name"; t2=$(now)
      tool=$(echo "$t1 - $t0" | bc -l); bare=$(echo "$t2 - $t1" | bc -l)
    else
      t0=$(now); bare_run "$work/b" "$name"; t1=$(now)
      "$cli" remove --all --quiet --7z "$sz" "$work/t/$name" 2>/dev/null; t2=$(now)
      bare=$(echo "$t1 - $t0" | bc -l); tool=$(echo "$t2 - $t1" | bc -l)
    fi
    ls "$work/t/${name%.miz}".2* >/dev/null 2>&1 || { echo "the run on $name made no backup" >&2; exit 1; }
    tools+="$tool"$'\n' bares+="$bare"$'\n'
    ratios+="$(echo "$tool / $bare" | bc -l)"$'\n'
    shares+="$(echo "($tool - $bare) * 100 / $tool" | bc -l)"$'\n'
  done
  printf '%-14s %10s %10.3f %10.3f %10.3f %8.1f%%\n' "$name" "$mb" "$(median <<<"$tools")" \
    "$(median <<<"$bares")" "$(median <<<"$ratios")" "$(median <<<"$shares")"
done
echo "medians of $reps paired repetitions, $(nproc) cores, $(date -u +%Y-%m-%d)"
