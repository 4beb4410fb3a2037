#pragma once
// How the command line ends a run that the user interrupts (Ctrl-C, a closed terminal, a termination request): at
// once, whatever the run is doing (packing a workbook takes seconds and cannot be stopped from outside), the private
// files removed, the destination as it was, "generace-cli: Interrupted" on standard error and the exit status 128
// plus the signal's number, as a shell reports a program that a signal ended: 130 for Ctrl-C.

// Installs the handling for the rest of the process. An interruption that the starter chose to ignore stays ignored.
void HandleInterruptions();

// Tells the handling whether a progress line is open on standard error, so that the message starts a line of its own.
void MarkProgressShown(bool shown);
