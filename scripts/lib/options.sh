# What every shell script in scripts/ shares for its command line; sourced, never run.

script_file=$(readlink -f "$0")
script_name=$(basename "$0")

# The script's help: its leading comment, without the # marks.
script_help() {
  sed -n '2,/^[^#]/ s/^# \{0,1\}//p' "$script_file"
}

# An option the script does not know: an error naming it, status 2.
unknown_option() {
  echo "$script_name: unknown option $1 (see --help)" >&2
  exit 2
}

# An argument where the script takes none: an error naming it, status 2.
unexpected_argument() {
  echo "$script_name: unexpected argument $1 (see --help)" >&2
  exit 2
}

# For a script that takes no arguments: answers --help and -h, and refuses anything else.
no_arguments() {
  (($# == 0)) && return
  case "$1" in
    -h|--help) script_help; exit 0 ;;
    -*) unknown_option "$1" ;;
    *) unexpected_argument "$1" ;;
  esac
}
