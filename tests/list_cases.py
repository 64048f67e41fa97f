"""Lists a unittest script's cases, one a line, for CMake to make a CTest test of each, so that a
new test method is never left out by hand:
    list_cases.py script.py            Class.test_method for each test method of each class
    list_cases.py --classes script.py  each class that has test methods
The script is read, not run (its imports need nothing at configure time): a case is a method
named test_... of a class in the script, its own or one it inherits from a class of the script."""

import ast
import sys


def cases(source):
    """{class name: [test method names]} in the order the script has them."""
    tree = ast.parse(source)
    classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}

    def methods(node, seen):
        found = []
        for base in node.bases:
            name = base.id if isinstance(base, ast.Name) else None
            if name in classes and name not in seen:
                found += methods(classes[name], seen | {name})
        for item in node.body:
            if isinstance(item, (ast.FunctionDef, ast.AsyncFunctionDef)) and item.name.startswith("test"):
                found.append(item.name)
        return list(dict.fromkeys(found))

    listed = {name: methods(node, {name}) for name, node in classes.items()}
    return {name: tests for name, tests in listed.items() if tests}


def main(argv):
    by_class = argv[1:2] == ["--classes"]
    if len(argv) != (3 if by_class else 2):
        sys.exit("usage: list_cases.py [--classes] script.py")
    with open(argv[-1], encoding="utf-8") as f:
        found = cases(f.read())
    if not found:
        sys.exit(f"{argv[-1]} has no test methods")
    for name, tests in found.items():
        print(name if by_class else "\n".join(f"{name}.{test}" for test in tests))


if __name__ == "__main__":
    main(sys.argv)
