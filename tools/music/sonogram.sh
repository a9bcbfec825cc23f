#!/bin/sh
# sonogram.sh WAV... : writes WAV's spectrogram next to it as .png (sox), 0..22 kHz over the
# whole length, 100 dB of range, so holes show as full-height black stripes and a closed filter
# as a dark top half.
set -e
[ $# -gt 0 ] || { echo "usage: sonogram.sh WAV..." >&2; exit 2; }
for wav in "$@"; do
    png="${wav%.wav}.png"
    sox "$wav" -n remix - spectrogram -x 1600 -y 513 -z 100 -t "$(basename "$wav" .wav)" -o "$png"
    echo "$png"
done
