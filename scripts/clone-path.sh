# Sourced by the commands that configure a tree (run.sh, test.sh, bench.sh,
# release-tree.sh) before they install or configure anything:
#
#   check_clone_path WHO
#
# refuses, naming the character, a clone whose folder (the current one, as
# written and as it really is) or whose build/ (which may be a link to
# another folder) has a path the build tools cannot take: CMake cannot
# configure where a path holds a `"` (it cannot read its own compiler probe's
# link line) or a `;` (its list separator), nor a line break. Nothing is
# written then, in the clone or outside it.
# The build folder, where build/ is a link to another folder as it really is:
# trees are configured there, so that CMake's paths and the compiler's agree
# (AUTOMOC includes each header by its path relative to the moc file, which
# the compiler reads from where the file really is). Else build, as written.
real_build_folder() {
  if [ -L build ]; then
    realpath -m -- build
  else
    echo build
  fi
}

check_clone_path() {
  local who=$1 path build c name
  build=$(realpath -m -- build)
  for path in "$PWD" "$(pwd -P)" "$build"; do
    for c in '"' ';' $'\n'; do
      [[ $path == *"$c"* ]] || continue
      case $c in
        '"') name='a double quote (")' ;;
        ';') name='a semicolon (;)' ;;
        *) name='a line break' ;;
      esac
      echo "$who: the path of this folder holds $name, a character the build tools (CMake) cannot take:" >&2
      echo "  $path" >&2
      echo "$who: move the clone (or build/) to a folder whose path has none; nothing was built or written" >&2
      exit 2
    done
  done
}
