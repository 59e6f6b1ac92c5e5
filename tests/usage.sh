# shellcheck shell=bash
# A script's usage is the lines of its head comment that show it run
# ("#   SCRIPT ARGUMENTS..."). Given arguments it cannot take, it prints
# them, and the groups it has if it has any, and ends with status 2 before
# it does anything.

# usage: prints the usage on standard error and ends the script.
usage() {
  local name
  name=$(basename "$0")
  {
    awk -v name="$name" 'NR > 1 && !/^#/ { exit }
      $1 == "#" && ($2 == name || $2 ~ "/" name "$") { sub(/^# +/, "usage: "); print }' "$0"
    if [ -n "${groups:-}" ]; then
      echo "groups: $(awk 'NF { print $1 }' <<<"$groups" | paste -sd' ')"
    fi
  } >&2
  exit 2
}

# usage_unless MIN MAX ARGUMENT...: the usage, unless there are MIN to MAX
# ARGUMENTs (MAX empty: any number more) and none of them is an option.
usage_unless() {
  local min=$1 max=$2 argument
  shift 2
  for argument; do
    [[ $argument != -* ]] || usage
  done
  [ "$#" -ge "$min" ] || usage
  [ -z "$max" ] || [ "$#" -le "$max" ] || usage
}
