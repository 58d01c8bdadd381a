// What the tools share around their runs: the companions' command lines,
// their refusal of a condition, their answers to --help and --version, and
// the one place where every tool turns a failure into its message and status.
#pragma once

#include <cstdio>
#include <functional>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "core/fail.h"
#include "core/process.h"

namespace quenlix {

struct Solution;

// What a companion's command line asks for.
enum class CommandAction { run, help, version, usage_error };

struct OptionSpec {
    const char* long_name;
    char short_name; // 0: the option has a long name only
    bool takes_value;
};

// Applies one option with its value ("" for an option that takes none);
// `shown` is the option as typed. Returns "" or what is wrong with it.
using TakeOption =
    std::function<std::string(const OptionSpec& spec, const std::string& value, const std::string& shown)>;

struct CommandLine {
    CommandAction action = CommandAction::run;
    std::vector<std::string> operands;
    std::string error; // for usage_error: what is wrong, the argument named
};

// GNU-style: long options as --name VALUE or --name=VALUE, short ones as
// -x VALUE or -xVALUE, options and operands in any order, "--" ending the
// options, a repeated option handed to `take` each time it is met. The
// options named "help" and "version" act as soon as they are met; any other
// goes to `take` in the order of the command line, and the first error ends
// the reading. With `numbers_are_operands`, an argument such as -5 or -.5 is
// an operand, not an option.
CommandLine read_command_line(int argc, char** argv, std::span<const OptionSpec> specs, bool numbers_are_operands,
                              const TakeOption& take);

// A command line that asks for no run, answered: the usage error on standard
// error (exit_bad_command_line), or `help` or "<tool> <version>" on standard
// output (exit_ok, or exit_write_failed when it cannot be written).
int answer_command(const char* tool, CommandAction action, const std::string& error, const char* help,
                   const char* version);

// "<tool>: cannot write <what>" on standard error; returns exit_write_failed.
int cannot_write(const char* tool, const std::string& what);

// MODEL as a companion reads it into `version`: "" for 2007 or 2009, else
// what is wrong.
std::string read_model_version(const std::string& text, int& version);

// The operands SEQFILE MODEL of the sweep and the melting tool into
// `seqfile` and `version`: "" when both are there and usable, else what is
// wrong.
std::string read_seqfile_and_model(const std::vector<std::string>& operands, std::string& seqfile, int& version);

// Why quenlix would refuse the condition on its command line, or "" if the
// condition has physical constants.
std::string condition_problem(const Solution& solution);

// run_tool's two reports; each returns the status. With a `tool`, every line
// of the message begins with "<tool>: " (a stage's message that names the
// tool already is printed as it is).
int report_failure(std::FILE* messages, const Failure& failure, const char* tool = nullptr);
int report_no_memory(std::FILE* messages, const char* what, const char* tool = nullptr);

// Prepares the process (prepare_process), then runs a tool's whole command
// and turns what it throws into a message and a status: a Failure's own, or
// "ERROR: cannot allocate memory for <what>" and exit_no_memory for an
// allocation that has no message of its own. The
// message goes to `messages` once standard output is flushed: quenlix prints
// its failures after its report, the companions on standard error so that
// standard output carries their result alone. The command is called as it
// is, with nothing allocated around it.
template <class Command>
int run_tool(std::FILE* messages, const char* what, Command&& command)
{
    prepare_process();
    try {
        return command();
    } catch (const Failure& failure) {
        return report_failure(messages, failure);
    } catch (const std::bad_alloc&) {
        return report_no_memory(messages, what);
    }
}

// run_tool for a tool every message of which begins with its name, on
// standard error: quenlix's texts of the stages' failures after "<tool>: ".
template <class Command>
int run_named_tool(const char* tool, const char* what, Command&& command)
{
    prepare_process();
    try {
        return command();
    } catch (const Failure& failure) {
        return report_failure(stderr, failure, tool);
    } catch (const std::bad_alloc&) {
        return report_no_memory(stderr, what, tool);
    }
}

} // namespace quenlix
