#!/bin/sh
# Writes the source tarball: the files of the commit checked out in
# SOURCE, as git archive writes them (its date in cmake/SourceDate.cmake,
# by export-subst), below the one folder NAME/, with RECIPE at its top for
# rpmbuild -ta. git dates every entry with the commit and owns it by root,
# with the modes 0755 and 0644 whatever the configuration says; gzip -n
# leaves out the name and the time.
#
#   source_tarball.sh SOURCE NAME RECIPE OUT
set -eu
source=$1 name=$2 recipe=$3 out=$4
# git runs in SOURCE.
case $out in /*) ;; *) out=$PWD/$out ;; esac
case $recipe in /*) ;; *) recipe=$PWD/$recipe ;; esac
git -C "$source" -c tar.umask=022 archive --format=tar --prefix="$name/" \
  --add-file="$recipe" -o "$out.tar" HEAD
gzip -9n <"$out.tar" >"$out"
rm "$out.tar"
