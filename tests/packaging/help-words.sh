# Sourced: the commands and options that quarvel's own --help texts print.

# The command names of the "Commands:" list of `quarvel --help`: each command's usage line
# starts two spaces in, its summary below it further in.
help_commands() {
  "$1" --help | awk '/^Commands:/ { listed = 1; next } listed && /^$/ { exit } listed && /^  [^ ]/ { print $1 }'
}

# The options of the "Options:" list in the help text on standard input ("-h, --help  text",
# "--info TEXT  text"), one a line; "--" (the end of the options) is not one.
help_options() {
  awk '/^Options:/ { listed = 1; next } listed && !/^ / { listed = 0 } listed' |
    sed -nE 's/^ +(-[^ ,]+(, -[^ ,]+)*).*/\1/p' | tr -s ', ' '\n\n' | grep -vx -- '--' | sort -u
}
