#!/usr/bin/env bash
# Placeholder until the 7-Zip registry entry is written here.
exit 0
