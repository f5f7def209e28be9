# The records of QUESTION.DAT and PLAYERS.DAT built from their fields, byte
# for byte, for comparing with what a program wrote (sourced, not run).
le16() { printf "\\$(printf %03o $(($1 & 255)))\\$(printf %03o $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
text_field() {  # CAPACITY TEXT
  printf "\\$(printf %03o ${#2})%s" "$2"
  head -c $(($1 - ${#2})) /dev/zero
}
# question_bytes RECORDNO LINE1 LINE2 A B C D CORRECT RIGHT WRONG
question_bytes() {
  le16 "$1"
  text_field 75 "$2"
  text_field 75 "$3"
  printf "\\$(printf %03o "$8")"
  text_field 75 "$4"; text_field 75 "$5"; text_field 75 "$6"; text_field 75 "$7"
  le16 "$9"; le16 "${10}"
  head -c 20 /dev/zero
}
blank_question() { question_bytes 0 "" "" "" "" "" "" 1 0 0; }
# player_bytes RECORDNO NAME BEERS LASTQ SCORE TOTALBEERS INAROW DATE RECYCLED REVEALS
player_bytes() {
  le16 "$1"
  text_field 35 "$2"
  printf "\\$(printf %03o "$3")"
  le32 "$4"; le32 "$5"; le32 "$6"
  printf "\\$(printf %03o "$7")"
  text_field 10 "$8"
  printf "\\$(printf %03o "$9")\\$(printf %03o "${10}")"
}

