// The gradient button comes here.
