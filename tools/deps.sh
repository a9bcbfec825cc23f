#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing; VQM_EXTRA_PACKAGES names more.
# Sourced by play.sh, test.sh and fuzz.sh.
vqm_packages="g++ cmake make pkg-config libsdl2-dev libxmp-dev libgtest-dev libbenchmark-dev zlib1g-dev ${VQM_EXTRA_PACKAGES:-}"
missing=""
for p in $vqm_packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing Debian packages:$missing"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
fi
